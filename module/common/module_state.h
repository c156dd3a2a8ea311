// The module's variables are module-wide, as the system keeps them, each defined with its initial
// value. Beside the definitions one KeepInitialValues names them, so that ResetModuleState puts
// every one back as the module was loaded: the start of another run in the same process, and the
// test fixtures, which never repeat an initial value by hand.
#pragma once

#include <cstring>
#include <type_traits>

namespace module_state {

void Keep(void* variable, const void* initial, size_t bytes);

struct KeepInitialValues {
    template <class... T>
    explicit KeepInitialValues(T&... variables) {
        static_assert((std::is_trivially_copyable_v<T> && ...), "a module variable is plain data");
        (Keep(&variables, &variables, sizeof variables), ...);
    }
};

}  // namespace module_state

// Every module variable back to its initial value.
void ResetModuleState();
