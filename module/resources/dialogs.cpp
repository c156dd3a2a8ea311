// The module's dialog templates: the password prompt and its notice, the change-password dialog,
// the configure dialog and the About box. Positions and sizes are dialog units; texts are
// Windows-1252 bytes ("\n" is a line feed, '&' marks the mnemonic).
#include "platform/api.h"
#include "module/resources/resources.h"

namespace resources {

namespace {

using win::port::DialogItem;
using win::port::DialogTemplate;
using namespace win;

constexpr DWORD kPromptStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kConfigureStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr DWORD kPasswordEdit = ES_LEFT | ES_PASSWORD | WS_BORDER | WS_TABSTOP;

const DialogItem kChangePassword[] = {
    {"STATIC", 100, "Altes &Kennwort:", SS_LEFT | WS_GROUP, 4, 4, 80, 8},
    {"EDIT", 104, "", kPasswordEdit, 88, 2, 82, 12},
    {"STATIC", 101, "&Neues Kennwort:", SS_LEFT | WS_GROUP, 4, 18, 80, 8},
    {"EDIT", 105, "", kPasswordEdit, 88, 16, 82, 12},
    {"STATIC", 102, "Kontroll&eingabe:", SS_LEFT | WS_GROUP, 4, 32, 80, 8},
    {"EDIT", 106, "", kPasswordEdit, 88, 30, 82, 12},
    {"BUTTON", 1, "&OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 44, 60, 40, 14},
    {"BUTTON", 2, "&Abbruch", BS_PUSHBUTTON | WS_TABSTOP, 90, 60, 40, 14},
};

const DialogItem kPrompt[] = {
    {"STATIC", 108, "", SS_ICON, 4, 4, 32, 32},
    {"STATIC", -1,
     "Der Bildschirmschoner, den Sie verwenden, verf\xFC" "gt \xFC" "ber einen Kennwortschutz.\n\n"
     "Geben Sie bitte das Kennwort ein.",
     SS_LEFT | WS_GROUP, 38, 4, 140, 40},
    {"STATIC", 103, "&Kennwort:", SS_LEFT | WS_GROUP, 14, 50, 50, 8},
    {"EDIT", 107, "", kPasswordEdit, 68, 48, 80, 12},
    {"BUTTON", 1, "&OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 48, 66, 40, 14},
    {"BUTTON", 2, "&Abbruch", BS_PUSHBUTTON | WS_TABSTOP, 94, 66, 40, 14},
};

const DialogItem kNotice[] = {
    {"STATIC", 108, "", SS_ICON, 4, 4, 32, 32},
    {"STATIC", -1, "Falsches Kennwort!\n\nPr\xFC" "fen Sie bitte das Kennwort und versuchen Sie es erneut.",
     SS_LEFT | WS_GROUP, 38, 4, 140, 40},
    {"BUTTON", 1, "&OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 67, 52, 40, 14},
};

const DialogItem kConfigure[] = {
    {"STATIC", -1, "&Zeitintervall:", SS_LEFT, 4, 6, 70, 8},
    {"EDIT", 101, "", WS_BORDER | WS_TABSTOP | ES_LEFT, 76, 4, 16, 12},
    {"STATIC", -1, "ms", SS_LEFT, 94, 6, 14, 8},
    {"BUTTON", 1, "&OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 132, 6, 48, 14},
    {"BUTTON", 2, "&Abbruch", BS_PUSHBUTTON | WS_TABSTOP, 132, 24, 48, 14},
    {"BUTTON", 111, "&Info ...", BS_PUSHBUTTON | WS_TABSTOP, 132, 42, 48, 14},
    {"BUTTON", -1, "Kennworteinstellungen", BS_GROUPBOX, 4, 60, 176, 32},
    {"BUTTON", 108, "&Kennwortschutz", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 74, 84, 10},
    {"BUTTON", 109, "&Setze Kennwort...", BS_PUSHBUTTON | WS_TABSTOP, 104, 72, 72, 14},
};

const DialogItem kAbout[] = {
    {"STATIC", -1, "", SS_BLACKFRAME, 43, 3, 162, 16},
    {"STATIC", -1, "K O R V A N E", SS_CENTER | WS_GROUP, 47, 7, 154, 8},
    {"STATIC", -1, "Bildschirmschoner der Sammlung KORVANE\nBitmap 6: das Abtastband", SS_CENTER | WS_GROUP, 8, 19, 232,
     24},
    {"STATIC", -1, "", SS_GRAYFRAME, 6, 44, 236, 118},
    {"STATIC", -1,
     "Beim Start merkt sich der Schoner das Bild Ihres Bildschirms. Eine von dreizehn Einleitungen "
     "(Ringe, Quadrate, Schieben, Zoom und andere) l\xE4" "sst es im Schwarz verschwinden; danach "
     "wandert ein Band auf und ab und zeigt an seiner Stelle das gemerkte Bild.\n\n"
     "Unter \"Zeitintervall\" stellen Sie ein, wie viele Millisekunden zwischen zwei Schritten "
     "vergehen. Mit \"Kennwortschutz\" fragt der Schoner beim Beenden nach dem Kennwort, das Sie "
     "mit \"Setze Kennwort...\" festlegen.\n\n"
     "Die Einleitung bestimmt der Eintrag introType im Abschnitt [Screen Saver.Korvane] der Datei "
     "control.ini; der Wert -1 w\xE4" "hlt sie jedes Mal zuf\xE4" "llig.",
     SS_LEFT | WS_GROUP, 8, 46, 232, 114},
    {"BUTTON", 1, "&OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 104, 168, 40, 14},
};

template <size_t N>
constexpr DialogTemplate Make(uint16_t id, DWORD style, int16_t cx, int16_t cy, const char* caption,
                              const DialogItem (&items)[N]) {
    return DialogTemplate{id, style, 8, 16, cx, cy, caption, 8, "Arial", items, N};
}

const DialogTemplate kTemplates[] = {
    Make(2000, kPromptStyle, 174, 78, "\xC4" "ndere Kennwort...", kChangePassword),
    Make(2001, kPromptStyle, 182, 84, "KORVANE-Bildschirmschoner", kPrompt),
    Make(2002, kPromptStyle, 174, 70, "KORVANE-Bildschirmschoner", kNotice),
    Make(2003, kConfigureStyle, 184, 94, "Korvane: Bitmap 6", kConfigure),
    Make(150, kConfigureStyle, 248, 188, "KORVANE - Information", kAbout),
};

}  // namespace

void InstallDialogs() { win::port::SetDialogTemplates(kTemplates, std::size(kTemplates)); }

}  // namespace resources
