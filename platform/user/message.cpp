// The message queue and loop: posted messages, then the quit request, then input, then painting,
// then timers; and otherwise a wait in the back end until input or the next timer deadline.
#include <deque>

#include "platform/gdi/internal.h"
#include "platform/run.h"
#include "platform/state.h"
#include "platform/user/wm.h"

namespace win {

using wm::Find;

namespace {

// Keeps posted messages, input and a quit flag, and hands them out through PeekCore, which
// PeekMessage and GetMessage share; the first returns at once, the second waits and tries again.
// WM_QUIT and WM_PAINT are never queued by this code but built when a caller asks and nothing
// earlier in the order matches. A retrieved message goes back to the caller, who passes it to
// DispatchMessage and so to the window procedure. SendMessage skips the queue and calls that
// procedure directly.
struct Queue {
    std::deque<MSG> posted;
    std::deque<MSG> input;
    bool quit = false;
    int16_t quitCode = 0;
    MSG last;  // the message retrieved last, for GetMessagePos and GetMessageTime
};

Queue& Q() { return platform_state::Get<Queue>(); }

// Two zero bounds mean no filter; otherwise both ends belong to the range.
bool InRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

}  // namespace

MSG wm::StampMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    // Time and pointer position are fixed when the message is made, so a posted message reports
    // the moment of posting, not of retrieval.
    m.time = static_cast<DWORD>(wm::Now());
    m.pt = wm::PointerPos();
    return m;
}

namespace {

// Finds the oldest match; messages that do not match are passed over and keep their place and
// order.
bool TakeFrom(std::deque<MSG>& q, HWND filter, UINT first, UINT last, bool remove, MSG* out) {
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (!InRange(it->message, first, last) || !wm::MatchesFilter(it->hwnd, filter)) continue;
        *out = *it;
        // The copy must come before this, since erasing destroys the element and invalidates the
        // iterator.
        if (remove) q.erase(it);
        return true;
    }
    return false;
}

bool PeekCore(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
    Queue& q = Q();
    wm::SettleUntranslatedKey();
    for (;;) {
        wm::SetCursorIfSceneChanged();
        if (TakeFrom(q.posted, filter, first, last, remove, out)) return true;
        // Quit is a flag, so repeated requests before it is taken give one WM_QUIT with the latest
        // exit code. If the filter excludes WM_QUIT, the request stays pending.
        if (q.quit && InRange(WM_QUIT, first, last)) {
            *out = wm::StampMessage(0, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
            if (remove) q.quit = false;
            return true;
        }
        if (TakeFrom(q.input, filter, first, last, remove, out)) {
            if (remove) wm::InputTaken(*out);
            return true;
        }
        backend::Event ev;
        // One event is translated at a time and the search then starts over, so whatever it
        // produced is looked at in the usual order before the next event is polled.
        if (run::Backend().Poll(ev)) {
            wm::TranslateEvent(ev);
            continue;
        }
        if (InRange(WM_PAINT, first, last)) {
            if (const HWND h = wm::FindWindowToPaint(filter)) {
                // A pending frame is painted without returning a message to the caller. The search
                // then restarts, and the client area's WM_PAINT follows in a later pass.
                if (Find(h)->ncPaintPending) {
                    wm::PaintFrameIfDue(h);
                    continue;
                }
                *out = wm::StampMessage(h, WM_PAINT, 0, 0);
                if (remove) wm::PaintTaken(h);
                return true;
            }
        }
        // Nothing but timers left: what was drawn is shown now, before a tick or a wait.
        wm::Present();
        return InRange(WM_TIMER, first, last) && wm::TakeDueTimer(filter, remove, *out);
    }
}

}  // namespace

namespace wm {

uint64_t Now() { return run::Started() ? run::Backend().Now() : 0; }

void Present() {
    std::vector<RECT> damage;
    gdi_internal::TakeDamage(damage);
    if (!damage.empty() && run::Started()) run::Backend().Present(damage.data(), damage.size());
}

bool MatchesFilter(HWND msgHwnd, HWND filter) { return !filter || IsAncestor(filter, msgHwnd); }

void PostInput(const MSG& msg) { Q().input.push_back(msg); }

void RemoveMessagesFor(HWND hwnd) {
    for (auto* q : {&Q().posted, &Q().input}) {
        // Only exact matches go; messages for child windows stay until this is called with their
        // own handles.
        std::erase_if(*q, [&](const MSG& m) { return m.hwnd == hwnd; });
    }
}

}  // namespace wm

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT flags) {
    if (!msg || !run::Started()) return FALSE;
    if (!PeekCore(msg, hwnd, first, last, (flags & PM_REMOVE) != 0)) return FALSE;
    // Recorded even when the message stays queued, so a mere look also changes what GetMessagePos
    // and GetMessageTime report.
    Q().last = *msg;
    return TRUE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
    // FALSE here looks the same as WM_QUIT to a message loop, so the loop ends, but *msg has not
    // been written.
    if (!msg || !run::Started()) return FALSE;
    for (;;) {
        if (PeekCore(msg, hwnd, first, last, true)) {
            Q().last = *msg;
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        // Timers limit the wait only if the caller accepts WM_TIMER; otherwise a due timer would
        // wake the loop for a message that PeekCore cannot return.
        const uint64_t deadline = InRange(WM_TIMER, first, last) ? wm::NextTimerDeadline(hwnd) : backend::kNoDeadline;
        backend::Event ev;
        // When the wait ends without an event, the next pass through PeekCore picks up the timer
        // that came due.
        if (run::Backend().Wait(ev, deadline)) wm::TranslateEvent(ev);
    }
}

BOOL TranslateMessage(const MSG* msg) {
    // The back ends deliver the characters a key press types; they are posted here, to the
    // window that got the press.
    if (!msg) return FALSE;
    const UINT m = msg->message;
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) wm::TranslateKey(*msg);
    // Key releases also give TRUE, although only presses are translated.
    return (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP) ? TRUE : FALSE;
}

LONG DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    LONG result = 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a callback that a live timer names is called: a posted WM_TIMER cannot make the
        // loop jump to an arbitrary address.
        if (wm::IsTimerCallback(msg->hwnd, msg->wParam, msg->lParam)) {
            reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        }
    } else if (Find(msg->hwnd)) {
        result = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    }
    // This runs even if no procedure was called, and the procedure may have destroyed the window
    // by now, so msg->hwnd may name nothing.
    wm::AfterDispatch(*msg);
    return result;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A zero handle is accepted; only a nonzero one without a window is refused.
    if (hwnd && !Find(hwnd)) return FALSE;
    Q().posted.push_back(wm::StampMessage(hwnd, message, wParam, lParam));
    return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const wm::Window* w = Find(hwnd);
    if (!w || !w->proc) return 0;
    // `w` must not be used after this call, because the procedure may destroy its own window.
    return w->proc(hwnd, message, wParam, lParam);
}

void PostQuitMessage(int16_t exitCode) {
    Q().quit = true;
    Q().quitCode = exitCode;
}

DWORD GetMessagePos() {
    const POINT p = Q().last.pt;
    // x goes in the low word and y in the high word as 16-bit patterns: x = -1 becomes 0xFFFF, so
    // callers must cast back to a signed type.
    return static_cast<DWORD>(MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

LONG GetMessageTime() { return static_cast<LONG>(Q().last.time); }

DWORD GetTickCount() { return static_cast<DWORD>(wm::Now()); }

}  // namespace win
