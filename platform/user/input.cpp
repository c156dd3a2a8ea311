// Input from the back end turned into messages: keys to the focus, the mouse to the window under
// the pointer (or the capture), activation, close requests, moves, the end of the run.
#include <algorithm>
#include <array>

#include "platform/port.h"
#include "platform/user/internal.h"
#include "platform/user/wm.h"

namespace win {

using wm::Find;

namespace {

constexpr WPARAM kVkMButton = 0x04;
constexpr BYTE kDown = 0x80;
constexpr BYTE kToggled = 0x01;

struct InputState {
    POINT pointer;
    std::array<BYTE, 256> keys{};
    HWND dragged = 0;  // a window moved by its caption
    POINT grip;        // the pointer's place in it
};

InputState& I() {
    static InputState s;
    return s;
}

bool Down(WPARAM vk) { return (I().keys[vk & 0xFF] & kDown) != 0; }

void SetKey(WPARAM vk, bool down) {
    BYTE& k = I().keys[vk & 0xFF];
    if (down && !(k & kDown)) k ^= kToggled;
    k = static_cast<BYTE>(down ? (k | kDown) : (k & ~kDown));
}

void SetModifiers(const backend::Event& ev, bool withAlt) {
    SetKey(VK_SHIFT, ev.shift);
    SetKey(VK_CONTROL, ev.ctrl);
    if (withAlt) SetKey(VK_MENU, ev.alt);
}

void Keyboard(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND target = GetFocus();
    if (!target) target = GetActiveWindow();
    if (!target || !IsWindowEnabled(wm::TopLevelOf(target))) return;
    wm::PostInput(wm::StampMessage(target, message, wParam, lParam));
}

constexpr LPARAM kAltBit = LPARAM{1} << 29;
constexpr LPARAM kWasDownBit = LPARAM{1} << 30;
constexpr LPARAM kReleaseBit = LPARAM{1} << 31;

void KeyDown(const backend::Event& ev) {
    SetModifiers(ev, true);
    SetKey(ev.vk, true);
    const bool sys = ev.alt || ev.vk == VK_MENU;
    const LPARAM l = 1 | (sys ? kAltBit : 0) | (ev.repeat ? kWasDownBit : 0);
    Keyboard(sys ? WM_SYSKEYDOWN : WM_KEYDOWN, ev.vk, l);
}

void KeyUp(const backend::Event& ev) {
    const bool sys = Down(VK_MENU) || ev.vk == VK_MENU;
    SetKey(ev.vk, false);
    const LPARAM l = 1 | (sys && ev.vk != VK_MENU ? kAltBit : 0) | kWasDownBit | kReleaseBit;
    Keyboard(sys ? WM_SYSKEYUP : WM_KEYUP, ev.vk, l);
}

void Char(const backend::Event& ev) {
    const bool alt = ev.alt || Down(VK_MENU);
    Keyboard(alt ? WM_SYSCHAR : WM_CHAR, ev.ch, 1 | (alt ? kAltBit : 0));
}

UINT MouseMessage(const backend::Event& ev) {
    const bool down = ev.type == backend::EventType::ButtonDown;
    switch (ev.button) {
        case backend::Button::Left: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        case backend::Button::Right: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        case backend::Button::Middle: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    }
    return WM_MOUSEMOVE;
}

WPARAM ButtonKey(backend::Button b) {
    switch (b) {
        case backend::Button::Left: return VK_LBUTTON;
        case backend::Button::Right: return VK_RBUTTON;
        case backend::Button::Middle: return kVkMButton;
    }
    return VK_LBUTTON;
}

WPARAM MouseKeys() {
    WPARAM mk = 0;
    if (Down(VK_LBUTTON)) mk |= MK_LBUTTON;
    if (Down(VK_RBUTTON)) mk |= MK_RBUTTON;
    if (Down(kVkMButton)) mk |= MK_MBUTTON;
    if (Down(VK_SHIFT)) mk |= MK_SHIFT;
    if (Down(VK_CONTROL)) mk |= MK_CONTROL;
    return mk;
}

// While a caption drag runs the mouse moves the window and reaches no window procedure.
bool Drag(const backend::Event& ev, POINT p) {
    InputState& s = I();
    if (!s.dragged) return false;
    if (!IsWindow(s.dragged) || ev.type == backend::EventType::ButtonDown) {
        s.dragged = 0;
        return false;
    }
    RECT r;
    GetWindowRect(s.dragged, &r);
    if (ev.type == backend::EventType::PointerMove) {
        MoveWindow(s.dragged, static_cast<int16_t>(p.x - s.grip.x), static_cast<int16_t>(p.y - s.grip.y),
                   static_cast<int16_t>(r.right - r.left), static_cast<int16_t>(r.bottom - r.top), FALSE);
    } else if (ev.button == backend::Button::Left) {
        s.dragged = 0;
    }
    return true;
}

void Mouse(const backend::Event& ev) {
    wm::SetPointerPos(POINT{ev.x, ev.y});
    const POINT p = wm::PointerPos();
    SetModifiers(ev, false);
    UINT message = WM_MOUSEMOVE;
    if (ev.type != backend::EventType::PointerMove) {
        message = MouseMessage(ev);
        SetKey(ButtonKey(ev.button), ev.type == backend::EventType::ButtonDown);
    }
    if (Drag(ev, p)) return;
    const HWND capture = GetCapture();
    const HWND target = capture ? capture : WindowFromPoint(p);
    if (!target || target == wm::DesktopHandle()) return;
    // A modal dialog's owner takes no mouse input.
    const HWND top = wm::TopLevelOf(target);
    if (!IsWindowEnabled(top)) return;
    const bool press = ev.type == backend::EventType::ButtonDown;
    if (press && !capture && top != GetActiveWindow()) {
        wm::Activate(top, false, WA_CLICKACTIVE);
        if (!Find(target)) return;
    }
    const LPARAM screenPt = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    const int16_t hit =
        capture ? user_internal::HTCLIENT : static_cast<int16_t>(SendMessage(target, WM_NCHITTEST, 0, screenPt));
    if (!Find(target)) return;
    SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(static_cast<WORD>(hit), message));
    if (!Find(target)) return;
    if (hit == user_internal::HTCLIENT) {
        POINT c = p;
        ScreenToClient(target, &c);
        wm::PostInput(wm::StampMessage(target, message, MouseKeys(),
                                       MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y))));
    } else if (message == WM_LBUTTONDOWN && hit != user_internal::HTNOWHERE) {
        wm::PostInput(wm::StampMessage(target, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), screenPt));
    }
}

}  // namespace

namespace wm {

POINT PointerPos() { return I().pointer; }

void BeginCaptionDrag(HWND hwnd) {
    const Window* w = Find(hwnd);
    if (!w || IsChildWindow(w) || !Down(VK_LBUTTON)) return;
    I().dragged = hwnd;
    I().grip = POINT{static_cast<int16_t>(I().pointer.x - w->rect.left), static_cast<int16_t>(I().pointer.y - w->rect.top)};
}

void SetPointerPos(POINT p) {
    const RECT s = ScreenRect();
    if (!RectEmpty(s)) {
        p.x = std::clamp<int16_t>(p.x, s.left, static_cast<int16_t>(s.right - 1));
        p.y = std::clamp<int16_t>(p.y, s.top, static_cast<int16_t>(s.bottom - 1));
    }
    I().pointer = p;
}

void ResetInput() { I() = InputState{}; }

void TranslateEvent(const backend::Event& ev) {
    using backend::EventType;
    switch (ev.type) {
        case EventType::KeyDown: KeyDown(ev); break;
        case EventType::KeyUp: KeyUp(ev); break;
        case EventType::Char: Char(ev); break;
        case EventType::PointerMove:
        case EventType::ButtonDown:
        case EventType::ButtonUp: Mouse(ev); break;
        case EventType::Deactivate: DeactivateApp(); break;
        case EventType::Activate: ReactivateApp(); break;
        case EventType::CloseWindow: PostMessage(ev.window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
        case EventType::WindowMoved: {
            const Window* w = Find(ev.window);
            if (w && !IsChildWindow(w)) {
                MoveWindow(ev.window, ev.rect.left, ev.rect.top, static_cast<int16_t>(ev.rect.right - ev.rect.left),
                           static_cast<int16_t>(ev.rect.bottom - ev.rect.top), FALSE);
            }
            break;
        }
        case EventType::Expose:
            if (port::Started()) port::CurrentBackend().Present(&ev.rect, 1);
            break;
        case EventType::Terminate: Terminate(); break;
    }
}

}  // namespace wm

int16_t GetKeyState(int16_t virtKey) {
    const BYTE k = I().keys[static_cast<BYTE>(virtKey)];
    return static_cast<int16_t>(((k & kDown) ? 0xFF80 : 0) | (k & kToggled));
}

}  // namespace win
