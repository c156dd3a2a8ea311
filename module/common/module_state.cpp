// The initial values of the module's variables, copied when the module is loaded.
#include "module/common/module_state.h"

#include <cstdint>
#include <vector>


namespace module_state {

namespace {

struct Kept {
    void* variable;
    std::vector<uint8_t> initial;
};

std::vector<Kept>& All() {
    static std::vector<Kept> all;
    return all;
}

}  // namespace

void Keep(void* variable, const void* initial, size_t bytes) {
    const auto* from = static_cast<const uint8_t*>(initial);
    All().push_back({variable, std::vector<uint8_t>(from, from + bytes)});
}

}  // namespace module_state

void ResetModuleState() {
    for (const module_state::Kept& k : module_state::All())
        std::memcpy(k.variable, k.initial.data(), k.initial.size());
}
