// The previous instance: another process of this program holding the per-user lock file. The
// lock is held through an open descriptor for the rest of the process's life.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/kernel/profile.h"
#include "platform/port.h"

namespace win {

namespace {

int heldLock = -1;

std::string LockPath() {
    const std::string& name = port::GetProgramNames().lockFile;
    if (name.empty()) return {};
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::string(runtime) + "/" + name;
    const std::string dir = port::ProfileDir();
    if (dir.empty() || !profile::MakeFolder(dir)) return {};
    return dir + "/" + name;
}

}  // namespace

bool port::AnotherInstanceRunning() {
    if (heldLock >= 0) return false;
    const std::string path = LockPath();
    if (path.empty()) return false;
    // O_NOFOLLOW: a link planted at the lock's name is never followed (nor created through).
    // When the lock cannot be opened at all, nothing shows another instance, so this one runs.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    int r;
    while ((r = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (r == 0) {
        heldLock = fd;
        return false;
    }
    const bool busy = errno == EWOULDBLOCK;
    close(fd);
    return busy;
}

}  // namespace win
