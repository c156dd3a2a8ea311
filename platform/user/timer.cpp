// Timers on the back end's clock. A due timer yields one WM_TIMER when nothing else is queued;
// the next one is due a whole interval after that delivery, so a late loop never gets a pile.
#include <algorithm>

#include "platform/user/wm.h"
#include "platform/state.h"

namespace win {

namespace {

struct Timer {
    HWND hwnd;
    UINT id;
    UINT interval;
    TIMERPROC proc;
    uint64_t due;
};

struct Timers {
    std::vector<Timer> list;
    UINT nextFreeId = 1;  // for timers without a window
};

Timers& TM() { return platform_state::Get<Timers>(); }

std::vector<Timer>::iterator FindTimer(HWND hwnd, UINT id) {
    auto& list = TM().list;
    return std::find_if(list.begin(), list.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
}

UINT FreeWindowlessId() {
    Timers& t = TM();
    for (uint32_t tries = 0; tries < 0x10000; ++tries) {
        const UINT id = t.nextFreeId++;
        if (t.nextFreeId == 0) t.nextFreeId = 1;
        if (id != 0 && FindTimer(0, id) == t.list.end()) return id;
    }
    return 0;
}

}  // namespace

namespace wm {

uint64_t NextTimerDeadline(HWND filter) {
    uint64_t next = backend::kNoDeadline;
    for (const Timer& t : TM().list) {
        if (MatchesFilter(t.hwnd, filter)) next = std::min(next, t.due);
    }
    return next;
}

bool TakeDueTimer(HWND filter, bool remove, MSG& out) {
    const uint64_t now = Now();
    auto& list = TM().list;
    auto best = list.end();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->due <= now && MatchesFilter(it->hwnd, filter) && (best == list.end() || it->due < best->due)) best = it;
    }
    if (best == list.end()) return false;
    out = StampMessage(best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc));
    if (remove) best->due = now + best->interval;
    return true;
}

bool IsTimerCallback(HWND hwnd, UINT id, LPARAM proc) {
    auto it = FindTimer(hwnd, id);
    return it != TM().list.end() && it->proc && reinterpret_cast<LPARAM>(it->proc) == proc;
}

void KillWindowTimers(HWND hwnd) {
    std::erase_if(TM().list, [&](const Timer& t) { return t.hwnd == hwnd; });
}

}  // namespace wm

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
    if (hwnd && !wm::Find(hwnd)) return 0;
    if (!hwnd) {
        id = FreeWindowlessId();
        if (!id) return 0;
    }
    const UINT interval = std::max(elapse, USER_TIMER_MINIMUM);
    const uint64_t due = wm::Now() + interval;
    auto it = FindTimer(hwnd, id);
    if (it != TM().list.end()) *it = Timer{hwnd, id, interval, proc, due};
    else TM().list.push_back(Timer{hwnd, id, interval, proc, due});
    // Nonzero means success, even for a window's timer 0.
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    auto it = FindTimer(hwnd, id);
    if (it == TM().list.end()) return FALSE;
    TM().list.erase(it);
    return TRUE;
}

}  // namespace win
