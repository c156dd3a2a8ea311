// The message-filter hook chain: the newest hook sees a message first and passes it on itself.
#include <algorithm>

#include "platform/state.h"
#include "platform/user/wm.h"

namespace win {

namespace {

struct HookChain {
    std::vector<HOOKPROC> procs;  // newest first
};

std::vector<HOOKPROC>& Chain() { return platform_state::Get<HookChain>().procs; }

}  // namespace

HOOKPROC SetWindowsHook(int16_t idHook, HOOKPROC proc) {
    if (idHook != WH_MSGFILTER || !proc) return nullptr;
    auto& chain = Chain();
    const HOOKPROC previous = chain.empty() ? nullptr : chain.front();
    chain.insert(chain.begin(), proc);
    return previous;
}

BOOL UnhookWindowsHook(int16_t idHook, HOOKPROC proc) {
    auto& chain = Chain();
    auto it = std::find(chain.begin(), chain.end(), proc);
    if (idHook != WH_MSGFILTER || it == chain.end()) return FALSE;
    chain.erase(it);
    return TRUE;
}

LRESULT DefHookProc(int16_t code, WPARAM wParam, LPARAM lParam, HOOKPROC* nextHook) {
    if (!nextHook || !*nextHook) return 0;
    // A hook that has been removed is not called, even when a caller still holds it.
    const auto& chain = Chain();
    if (std::find(chain.begin(), chain.end(), *nextHook) == chain.end()) return 0;
    return (*nextHook)(code, wParam, lParam);
}

BOOL CallMsgFilter(MSG* msg, int16_t code) {
    const auto& chain = Chain();
    if (!msg || chain.empty()) return FALSE;
    return chain.front()(code, 0, reinterpret_cast<LPARAM>(msg)) ? TRUE : FALSE;
}

}  // namespace win
