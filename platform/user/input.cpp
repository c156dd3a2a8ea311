// Input from the back end turned into messages: keys to the focus, the mouse to the window under
// the pointer (or the capture), activation, close requests, moves, the end of the run.
#include <algorithm>
#include <array>
#include <optional>

#include "platform/run.h"
#include "platform/state.h"
#include "platform/user/internal.h"
#include "platform/user/wm.h"

namespace win {

using wm::Find;

namespace {

constexpr WPARAM kVkMButton = 0x04;
constexpr BYTE kDown = 0x80;
constexpr BYTE kToggled = 0x01;

// The last key press queued, and the characters it typed. A character is posted to the window
// that got its key press when TranslateMessage meets that WM_KEYDOWN, not to whatever has the
// focus when the character is read: the key may have opened a dialog in the meantime.
struct KeyPress {
    MSG msg;
    bool live = false;        // a key press was queued; its characters follow it
    bool taken = false;       // removed from the queue
    bool translated = false;  // TranslateMessage met it
    std::vector<MSG> chars;   // read before it was translated: TranslateMessage posts them
};

struct InputState {
    POINT pointer;
    std::array<BYTE, 256> keys{};
    KeyPress press;
    HWND dragged = 0;  // a window moved by its caption
    POINT grip;        // the pointer's place in it
    HWND underPointer = 0;    // the window the mouse went to last
    bool sceneChanged = false;  // windows were shown, hidden, moved or restacked since
};

InputState& I() { return platform_state::Get<InputState>(); }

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

// The message as queued, or an empty hwnd when the keyboard has no enabled window to go to.
MSG Keyboard(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND target = GetFocus();
    if (!target) target = GetActiveWindow();
    if (!target || !IsWindowEnabled(wm::TopLevelOf(target))) return MSG{};
    const MSG msg = wm::StampMessage(target, message, wParam, lParam);
    wm::PostInput(msg);
    return msg;
}

bool SameMessage(const MSG& a, const MSG& b) {
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam &&
           a.time == b.time;
}

void GiveCharsToFocus(KeyPress& k) {
    for (const MSG& c : k.chars) Keyboard(c.message, c.wParam, c.lParam);
    k.chars.clear();
}

void PostChars(KeyPress& k) {
    for (const MSG& c : k.chars) PostMessage(k.msg.hwnd, c.message, c.wParam, c.lParam);
    k.chars.clear();
}

constexpr LPARAM kAltBit = LPARAM{1} << 29;
constexpr LPARAM kWasDownBit = LPARAM{1} << 30;
constexpr LPARAM kReleaseBit = LPARAM{1} << 31;

void KeyDown(const backend::Event& ev) {
    SetModifiers(ev, true);
    SetKey(ev.vk, true);
    const bool sys = ev.alt || ev.vk == VK_MENU;
    const LPARAM l = 1 | (sys ? kAltBit : 0) | (ev.repeat ? kWasDownBit : 0);
    GiveCharsToFocus(I().press);  // still waiting for an earlier press
    KeyPress next;
    next.msg = Keyboard(sys ? WM_SYSKEYDOWN : WM_KEYDOWN, ev.vk, l);
    next.live = next.msg.hwnd != 0;
    I().press = std::move(next);
}

void KeyUp(const backend::Event& ev) {
    const bool sys = Down(VK_MENU) || ev.vk == VK_MENU;
    SetKey(ev.vk, false);
    I().press.live = false;  // what comes after the release belongs to no key press
    const LPARAM l = 1 | (sys && ev.vk != VK_MENU ? kAltBit : 0) | kWasDownBit | kReleaseBit;
    Keyboard(sys ? WM_SYSKEYUP : WM_KEYUP, ev.vk, l);
}

void Char(const backend::Event& ev) {
    const bool alt = ev.alt || Down(VK_MENU);
    const UINT message = alt ? WM_SYSCHAR : WM_CHAR;
    const LPARAM l = 1 | (alt ? kAltBit : 0);
    KeyPress& k = I().press;
    if (k.live && (k.translated || !k.taken)) {
        k.chars.push_back(wm::StampMessage(k.msg.hwnd, message, ev.ch, l));
        if (k.translated) PostChars(k);
        return;
    }
    // No translated key press of its own: the focus takes it.
    Keyboard(message, ev.ch, l);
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

// The window that the mouse at `p` goes to: the capture, else the window under it; none over
// the desktop or a window whose top-level window is disabled (a modal dialog's owner).
HWND MouseTarget(POINT p) {
    const HWND capture = GetCapture();
    const HWND target = capture ? capture : WindowFromPoint(p);
    if (!target || target == wm::DesktopHandle() || !IsWindowEnabled(wm::TopLevelOf(target))) return 0;
    return target;
}

// WM_NCHITTEST (not for the capture) and WM_SETCURSOR, as a mouse `message` at `p` brings them;
// the hit-test code, or no value when the window went meanwhile.
std::optional<int16_t> SetCursorFor(HWND target, POINT p, UINT message) {
    const LPARAM screenPt = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    const int16_t hit = GetCapture() ? user_internal::HTCLIENT
                                     : static_cast<int16_t>(SendMessage(target, WM_NCHITTEST, 0, screenPt));
    if (!Find(target)) return std::nullopt;
    SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(static_cast<WORD>(hit), message));
    if (!Find(target)) return std::nullopt;
    return hit;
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
    const HWND target = MouseTarget(p);
    I().underPointer = target;
    if (!target) return;
    const HWND top = wm::TopLevelOf(target);
    const bool press = ev.type == backend::EventType::ButtonDown;
    // A window that answers MA_NOACTIVATE (an open menu) takes the press without being activated.
    if (press && !GetCapture() && top != GetActiveWindow() &&
        SendMessage(top, WM_MOUSEACTIVATE, top, MAKELPARAM(0, static_cast<WORD>(message))) != MA_NOACTIVATE) {
        wm::Activate(top, false, WA_CLICKACTIVE);
        if (!Find(target)) return;
    }
    const LPARAM screenPt = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    const std::optional<int16_t> found = SetCursorFor(target, p, message);
    if (!found) return;
    const int16_t hit = *found;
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

void PointerSceneChanged() { I().sceneChanged = true; }

void SetCursorIfSceneChanged() {
    InputState& s = I();
    if (!s.sceneChanged) return;
    s.sceneChanged = false;
    if (s.dragged) return;  // the dragged window stays under the pointer
    // A window that comes (or goes) under a still pointer sets the cursor as if the mouse moved.
    const HWND target = MouseTarget(s.pointer);
    if (target == s.underPointer) return;
    s.underPointer = target;
    if (target) SetCursorFor(target, s.pointer, WM_MOUSEMOVE);
}

void InputTaken(const MSG& msg) {
    KeyPress& k = I().press;
    if (!k.taken && SameMessage(k.msg, msg)) k.taken = true;
}

void SettleUntranslatedKey() {
    KeyPress& k = I().press;
    if (!k.taken || k.translated) return;
    // Its loop does not translate: the characters go to the focus, as typed input.
    GiveCharsToFocus(k);
}

bool TranslateKey(const MSG& msg) {
    KeyPress& k = I().press;
    if (k.translated || !SameMessage(k.msg, msg)) return false;
    k.translated = true;
    PostChars(k);
    return true;
}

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
            if (run::Started()) run::Backend().Present(&ev.rect, 1);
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
