// Messages registered by name: one name, in any letter case, gives every caller one number.
#include <map>

#include "platform/user/wm.h"
#include "platform/state.h"

namespace win {

namespace {

struct Registered {
    std::map<std::string, UINT> byName;
    uint32_t next = 0xC000;
};

Registered& R() { return platform_state::Get<Registered>(); }

}  // namespace

UINT RegisterWindowMessage(const char* name) {
    if (!name || !*name || wm::RegisterWindowMessageFails()) return 0;
    Registered& r = R();
    const std::string key = wm::UpperKey(name);
    auto it = r.byName.find(key);
    if (it != r.byName.end()) return it->second;
    if (r.next > 0xFFFF) return 0;  // the range is used up
    const UINT id = static_cast<UINT>(r.next++);
    r.byName.emplace(key, id);
    return id;
}

}  // namespace win
