#include "lock/no_dump.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>

namespace lock {

bool KeepSecretsInProcess(std::string& error) {
    bool ok = true;
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_CORE, &none) != 0) {
        error = std::string("cannot turn core files off: ") + std::strerror(errno);
        ok = false;
    }
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) {
        error = std::string("cannot make the process non-dumpable: ") + std::strerror(errno);
        ok = false;
    }
    return ok;
}

}  // namespace lock
