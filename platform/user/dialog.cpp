// Dialog manager: templates, creation, the modal loop (placeholder bodies while it is written).
#include "platform/port.h"
#include "platform/user.h"

namespace win {

namespace port {
namespace {
// Keeps the table of dialog templates and finds entries in it by id; CreateDialog and
// DialogBoxParam both start from that lookup. The table has to be set before the first dialog is
// opened, because until then the count is 0 and no id is found.
const DialogTemplate* g_templates = nullptr;
size_t g_templateCount = 0;
}  // namespace
// Keeps the pointer and copies nothing, so the array must stay alive as long as lookups are made.
// A second call replaces the first table and does not add to it.
void SetDialogTemplates(const DialogTemplate* templates, size_t count) {
    g_templates = templates;
    g_templateCount = count;
}
// The first match wins when an id occurs twice. The result points into the caller's table and is
// nullptr for an unknown id.
const DialogTemplate* FindDialogTemplate(uint16_t id) {
    for (size_t i = 0; i < g_templateCount; ++i)
        if (g_templates[i].id == id) return &g_templates[i];
    return nullptr;
}
}  // namespace port

int16_t DialogBox(HINSTANCE, ResourceId, HWND, DLGPROC) { return -1; }
int16_t DialogBoxParam(HINSTANCE, ResourceId, HWND, DLGPROC, LPARAM) { return -1; }
HWND CreateDialog(HINSTANCE, ResourceId, HWND, DLGPROC) { return 0; }
void EndDialog(HWND, int16_t) {}
BOOL IsDialogMessage(HWND, MSG*) { return FALSE; }
LRESULT DefDlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
HWND GetDlgItem(HWND, int16_t) { return 0; }
int16_t GetDlgCtrlID(HWND) { return 0; }
int16_t GetDlgItemText(HWND, int16_t, char* buffer, int16_t size) {
    if (size > 0) buffer[0] = 0;
    return 0;
}
void SetDlgItemText(HWND, int16_t, const char*) {}
UINT GetDlgItemInt(HWND, int16_t, BOOL* translated, BOOL) {
    if (translated) *translated = FALSE;
    return 0;
}
void SetDlgItemInt(HWND, int16_t, UINT, BOOL) {}
void CheckDlgButton(HWND, int16_t, UINT) {}
UINT IsDlgButtonChecked(HWND, int16_t) { return 0; }
LRESULT SendDlgItemMessage(HWND, int16_t, UINT, WPARAM, LPARAM) { return 0; }
HWND GetNextDlgTabItem(HWND, HWND, BOOL) { return 0; }
HWND GetNextDlgGroupItem(HWND, HWND, BOOL) { return 0; }
void MapDialogRect(HWND, RECT*) {}

}  // namespace win
