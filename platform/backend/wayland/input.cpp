// The seat: pointer and keyboard events to the platform's events, as the X11 back end makes them
// (virtual keys from the unshifted keysym, typed Windows-1252 bytes, the wheel as a middle click,
// the latest position of a run of movements). Keymaps come from the compositor through xkbcommon.
#include "platform/backend/wayland/connection.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/keys/keymap.h"

namespace win::backend::wayland {

namespace {

// A keymap is a text of some tens of kilobytes; a compositor that offers more is not believed.
constexpr uint32_t kMaxKeymapBytes = 16u << 20;

}  // namespace

// The seat's listeners, a friend of the connection: the input state they keep is its own.
struct SeatEvents {
    static const wl_pointer_listener kPointer;
    static const wl_keyboard_listener kKeyboard;
    static const wl_seat_listener kSeat;

    static Connection& B(void* data) { return *static_cast<Connection*>(data); }

    static void PushMove(Connection& b, View* view, wl_fixed_t sx, wl_fixed_t sy) {
        if (!view) return;
        // Surface coordinates are logical; the screen's are the view's buffer pixels.
        const double ppp = view->PixelsPerPoint();
        b.WarpPointer(b.Clipped(view->rect.left + static_cast<int>(std::floor(wl_fixed_to_double(sx) * ppp)),
                                view->rect.top + static_cast<int>(std::floor(wl_fixed_to_double(sy) * ppp))));
        Event ev;
        ev.type = EventType::PointerMove;
        POINT p = b.pointer();
        ev.x = p.x, ev.y = p.y;
        b.Modifiers(ev);
        b.Push(ev);  // a run of moves is kept as its latest
    }

    static void PushButton(Connection& b, EventType type, Button button) {
        Event ev;
        ev.type = type;
        ev.button = button;
        POINT p = b.pointer();
        ev.x = p.x, ev.y = p.y;
        b.Modifiers(ev);
        b.Push(ev);
    }

    static void OnPointerEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t sx, wl_fixed_t sy) {
        Connection& b = B(data);
        b.enterSerial_ = serial;
        b.pointerView_ = b.FindView(surface);
        if (b.pointerView_) b.pointerSeen_ = true;
        b.ApplyCursor();
        PushMove(b, b.pointerView_, sx, sy);
    }

    static void OnPointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*) { B(data).pointerView_ = nullptr; }

    static void OnPointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t sx, wl_fixed_t sy) {
        Connection& b = B(data);
        PushMove(b, b.pointerView_, sx, sy);
    }

    static void OnPointerButton(void* data, wl_pointer*, uint32_t serial, uint32_t, uint32_t button, uint32_t state) {
        Connection& b = B(data);
        const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
        if (down) b.buttonSerial_ = serial;
        b.buttonsDown_ = std::max(b.buttonsDown_ + (down ? 1 : -1), 0);
        const EventType type = down ? EventType::ButtonDown : EventType::ButtonUp;
        switch (button) {
            case BTN_LEFT: PushButton(b, type, Button::Left); return;
            case BTN_RIGHT: PushButton(b, type, Button::Right); return;
            case BTN_MIDDLE: PushButton(b, type, Button::Middle); return;
            default:
                // Any further button: a middle click on its press, so that every button wakes.
                if (!down) return;
                PushButton(b, EventType::ButtonDown, Button::Middle);
                PushButton(b, EventType::ButtonUp, Button::Middle);
                return;
        }
    }

    // The wheel: one middle click per frame that scrolls, so that scrolling wakes as on X.
    static void OnPointerAxis(void* data, wl_pointer* pointer, uint32_t, uint32_t, wl_fixed_t value) {
        Connection& b = B(data);
        if (value == 0 || b.wheelInFrame_) return;
        b.wheelInFrame_ = wl_pointer_get_version(pointer) >= WL_POINTER_FRAME_SINCE_VERSION;
        PushButton(b, EventType::ButtonDown, Button::Middle);
        PushButton(b, EventType::ButtonUp, Button::Middle);
    }

    static void OnPointerFrame(void* data, wl_pointer*) { B(data).wheelInFrame_ = false; }
    static void OnPointerAxisSource(void*, wl_pointer*, uint32_t) {}
    static void OnPointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
    static void OnPointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
    static void OnPointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
#ifdef WL_POINTER_AXIS_RELATIVE_DIRECTION_SINCE_VERSION
    // wayland 1.23 and later name this event; we bind an older pointer, so it never comes.
    static void OnPointerAxisRelativeDirection(void*, wl_pointer*, uint32_t, uint32_t) {}
#endif


    static void OnKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
        Connection& b = B(data);
        if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0 || size > kMaxKeymapBytes || !b.xkb_) {
            close(fd);
            return;
        }
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        close(fd);
        if (map == MAP_FAILED) return;
        const char* text = static_cast<const char*>(map);
        xkb_keymap* keymap = xkb_keymap_new_from_buffer(b.xkb_, text, strnlen(text, size), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                        XKB_KEYMAP_COMPILE_NO_FLAGS);
        munmap(map, size);
        if (!keymap) return;
        xkb_state* state = xkb_state_new(keymap);
        if (!state) {
            xkb_keymap_unref(keymap);
            return;
        }
        if (b.xkbState_) xkb_state_unref(b.xkbState_);
        if (b.keymap_) xkb_keymap_unref(b.keymap_);
        b.keymap_ = keymap, b.xkbState_ = state;
        b.StopRepeat();
    }

    static void OnKeyboardEnter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
        Connection& b = B(data);
        b.keyboardView_ = b.FindView(surface);
        if (b.keyboardView_ && b.session_->KeyboardDecidesFocus()) b.FocusIn();
    }

    static void OnKeyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
        Connection& b = B(data);
        b.keyboardView_ = nullptr;
        b.StopRepeat();
        std::memset(b.keyDown_, 0, sizeof b.keyDown_);
        if (b.session_->KeyboardDecidesFocus()) b.FocusOut();
    }

    static void OnKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
        Connection& b = B(data);
        const uint32_t keycode = key + 8;  // evdev codes to XKB's
        if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
            b.KeyPress(keycode);
            b.StartRepeat(keycode);
        } else {
            b.KeyRelease(keycode);
        }
    }

    static void OnModifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                     uint32_t group) {
        Connection& b = B(data);
        if (b.xkbState_) xkb_state_update_mask(b.xkbState_, depressed, latched, locked, 0, 0, group);
    }

    static void OnRepeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
        Connection& b = B(data);
        b.repeatRate_ = std::clamp(rate, 0, 1000);
        b.repeatDelay_ = std::clamp(delay, 0, 10000);
    }


    static void OnCapabilities(void* data, wl_seat* seat, uint32_t caps) {
        Connection& b = B(data);
        if ((caps & WL_SEAT_CAPABILITY_POINTER) && !b.wlPointer_) {
            b.wlPointer_ = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(b.wlPointer_, &kPointer, &b);
        } else if (!(caps & WL_SEAT_CAPABILITY_POINTER) && b.wlPointer_) {
            if (wl_pointer_get_version(b.wlPointer_) >= WL_POINTER_RELEASE_SINCE_VERSION) wl_pointer_release(b.wlPointer_);
            else wl_pointer_destroy(b.wlPointer_);
            b.wlPointer_ = nullptr, b.pointerView_ = nullptr;
        }
        if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !b.keyboard_) {
            b.keyboard_ = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(b.keyboard_, &kKeyboard, &b);
        } else if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && b.keyboard_) {
            if (wl_keyboard_get_version(b.keyboard_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) wl_keyboard_release(b.keyboard_);
            else wl_keyboard_destroy(b.keyboard_);
            b.keyboard_ = nullptr, b.keyboardView_ = nullptr;
            b.StopRepeat();
        }
    }

    static void OnSeatName(void*, wl_seat*, const char*) {}
};

const wl_pointer_listener SeatEvents::kPointer = {
    OnPointerEnter, OnPointerLeave, OnPointerMotion, OnPointerButton, OnPointerAxis, OnPointerFrame,
    OnPointerAxisSource, OnPointerAxisStop, OnPointerAxisDiscrete, OnPointerAxisValue120,
#ifdef WL_POINTER_AXIS_RELATIVE_DIRECTION_SINCE_VERSION
    OnPointerAxisRelativeDirection,
#endif
};

const wl_keyboard_listener SeatEvents::kKeyboard = {OnKeymap, OnKeyboardEnter, OnKeyboardLeave,
                                                    OnKey,    OnModifiers,     OnRepeatInfo};

const wl_seat_listener SeatEvents::kSeat = {OnCapabilities, OnSeatName};

void Connection::BindSeat(uint32_t name, uint32_t version) {
    seat_ = static_cast<wl_seat*>(wl_registry_bind(registry_, name, &wl_seat_interface, std::min(version, 5u)));
    wl_seat_add_listener(seat_, &SeatEvents::kSeat, this);
}

void Connection::Modifiers(Event& ev) const {
    if (!xkbState_) return;
    ev.shift = xkb_state_mod_name_is_active(xkbState_, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0;
    ev.ctrl = xkb_state_mod_name_is_active(xkbState_, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0;
    ev.alt = xkb_state_mod_name_is_active(xkbState_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
}

namespace {

// The key's keysym at its first level: what XLookupKeysym(event, 0) gives on X.
xkb_keysym_t BaseKeysym(xkb_keymap* keymap, xkb_state* state, uint32_t keycode) {
    // Takes level 0 of the layout active for this key, so A and Shift+A give the same keysym. A
    // key without symbols yields NoSymbol.
    const xkb_keysym_t* syms = nullptr;
    int n = xkb_keymap_key_get_syms_by_level(keymap, keycode, xkb_state_key_get_layout(state, keycode), 0, &syms);
    return n > 0 ? syms[0] : XKB_KEY_NoSymbol;
}

}  // namespace

void Connection::KeyPress(uint32_t keycode) {
    if (!xkbState_) {
        // No keymap yet: the press still wakes.
        Event ev;
        ev.type = EventType::KeyDown;
        ev.vk = kUnknownKey;
        Push(ev);
        return;
    }
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(xkbState_, keycode);
    const xkb_keysym_t base = BaseKeysym(keymap_, xkbState_, keycode);
    Event ev;
    ev.type = EventType::KeyDown;
    ev.vk = VirtualKeyFromKeysym(base != XKB_KEY_NoSymbol ? base : sym);
    Modifiers(ev);
    const bool tracked = keycode < sizeof keyDown_;
    ev.repeat = tracked && keyDown_[keycode];
    if (tracked) keyDown_[keycode] = true;
    Push(ev);
    // Control characters (Ctrl+letter, Return, Tab, BackSpace, Escape) and ASCII come as xkb's
    // text for the press, everything else of Windows-1252 from the keysym.
    char bytes[8] = {};
    int count = xkb_state_key_get_utf8(xkbState_, keycode, bytes, sizeof bytes);
    if (count < 0 || count >= static_cast<int>(sizeof bytes)) count = 0;
    if (uint8_t ch = TypedByteFromKeysym(sym, bytes, count)) {
        ev.type = EventType::Char;
        ev.ch = ch;
        Push(ev);
    }
}

void Connection::KeyRelease(uint32_t keycode) {
    if (keycode == repeatKey_) StopRepeat();
    if (keycode < sizeof keyDown_) keyDown_[keycode] = false;
    Event ev;
    ev.type = EventType::KeyUp;
    ev.vk = xkbState_ ? VirtualKeyFromKeysym(BaseKeysym(keymap_, xkbState_, keycode)) : kUnknownKey;
    Modifiers(ev);
    Push(ev);
}

// Compositors leave key repeat to the client: a held key is pressed again at the seat's rate,
// marked as a repeat, as the X server sends it.
void Connection::DueRepeat() {
    if (!repeatKey_ || Now() < repeatAt_) return;
    KeyPress(repeatKey_);
    repeatAt_ += static_cast<uint64_t>(1000 / std::max(repeatRate_, 1));
    repeatAt_ = std::max(repeatAt_, Now());
}

void Connection::StartRepeat(uint32_t keycode) {
    if (repeatRate_ <= 0 || !keymap_ || !xkb_keymap_key_repeats(keymap_, keycode)) {
        repeatKey_ = 0;
        return;
    }
    repeatKey_ = keycode;
    repeatAt_ = Now() + static_cast<uint64_t>(std::max(repeatDelay_, 0));
}

}  // namespace win::backend::wayland
