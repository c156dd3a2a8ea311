// A window class for platform tests that writes down every message it receives and otherwise
// behaves as the default window procedure, unless a test answers a message itself.
#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "platform/user.h"

namespace rec {

using namespace win;

struct Entry {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Entry>& Log() {
    static std::vector<Entry> log;
    return log;
}

// Answers a message instead of the default procedure when it returns a value.
using Answer = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;
inline Answer& Answers() {
    static Answer answer;
    return answer;
}

inline LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back({hwnd, message, wParam, lParam});
    if (Answers()) {
        if (auto r = Answers()(hwnd, message, wParam, lParam)) return *r;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

inline ATOM Register(const char* name = "Rec", HBRUSH background = 0) {
    WNDCLASS wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = name;
    wc.hbrBackground = background;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    return RegisterClass(&wc);
}

inline HWND Popup(RECT r, DWORD style = WS_VISIBLE, DWORD exStyle = 0, HWND owner = 0, const char* cls = "Rec") {
    return CreateWindowEx(exStyle, cls, "", WS_POPUP | style, r.left, r.top, static_cast<int16_t>(r.right - r.left),
                          static_cast<int16_t>(r.bottom - r.top), owner, 0, 0, nullptr);
}

inline HWND Child(HWND parent, RECT r, WORD id, DWORD style = WS_VISIBLE) {
    return CreateWindowEx(0, "Rec", "", WS_CHILD | style, r.left, r.top, static_cast<int16_t>(r.right - r.left),
                          static_cast<int16_t>(r.bottom - r.top), parent, id, 0, nullptr);
}

// The messages of the log, in order, that one window got among those named (all when none).
inline std::vector<UINT> Messages(HWND hwnd, std::initializer_list<UINT> only = {}) {
    std::vector<UINT> out;
    for (const Entry& e : Log()) {
        if (hwnd && e.hwnd != hwnd) continue;
        if (only.size() && std::find(only.begin(), only.end(), e.message) == only.end()) continue;
        out.push_back(e.message);
    }
    return out;
}

inline std::vector<Entry> Entries(HWND hwnd, UINT message) {
    std::vector<Entry> out;
    for (const Entry& e : Log()) {
        if ((!hwnd || e.hwnd == hwnd) && e.message == message) out.push_back(e);
    }
    return out;
}

// Dispatches whatever the queue holds without waiting.
inline int Drain() {
    MSG msg;
    int n = 0;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) break;
        DispatchMessage(&msg);
        ++n;
    }
    return n;
}

}  // namespace rec
