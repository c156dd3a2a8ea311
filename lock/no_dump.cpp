/*
 * Two independent kernel settings, a zero core limit and the non-dumpable flag, are each tried
 * even when the other fails; if both fail, `error` holds the second one's text.
 */
#include "lock/no_dump.h"
#include "platform/messages.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>

namespace lock {

bool KeepSecretsInProcess(std::string& error) {
    bool ok = true;
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_CORE, &none) != 0) {
        error = win::Fill(win::Tr("cannot turn core files off: {1}"), {std::strerror(errno)});
        ok = false;
    }
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) {
        error = win::Fill(win::Tr("cannot make the process non-dumpable: {1}"), {std::strerror(errno)});
        ok = false;
    }
    return ok;
}

}  // namespace lock
