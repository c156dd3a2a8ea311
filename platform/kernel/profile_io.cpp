// Reading a profile file, and replacing it atomically under an advisory lock so that programs
// writing different keys at the same moment lose nothing, and a reader never sees half a file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/kernel/profile.h"

namespace win::profile {

namespace {

// Closes a descriptor on every path out of a function.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A profile file that is a link (a dotfile kept elsewhere) is written where it points, so the
// link survives. A dangling link is replaced.
std::string WriteTarget(const std::string& path) {
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// Writes `bytes` to a new file beside `target` and renames it over `target`: the file is either
// the old one or the new one, never a mixture. The new file keeps the old one's permissions.
bool ReplaceFile(const std::string& target, const std::string& bytes) {
    const std::string folder = FolderOf(target);
    std::string tmp = folder + "/." + NameOf(target) + ".XXXXXX";
    Fd fd(mkostemp(tmp.data(), O_CLOEXEC));  // created with mode 0600
    if (fd.get() < 0) return false;
    struct stat old{};
    bool ok = true;
    if (stat(target.c_str(), &old) == 0) ok = S_ISREG(old.st_mode) && fchmod(fd.get(), old.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd.get(), bytes) && fsync(fd.get()) == 0;
    ok = close(fd.release()) == 0 && ok;
    ok = ok && rename(tmp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(tmp.c_str());
        return false;
    }
    if (Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir.get() >= 0) fsync(dir.get());
    return true;
}

int LockExclusive(int fd) {
    int r;
    while ((r = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    return r;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
    // O_NONBLOCK so that a planted FIFO cannot hang the reader; only regular files are read.
    Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return std::nullopt;
    struct stat st{};
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    return bytes;
}

bool ApplyChange(const std::string& path, const std::function<bool(Document&)>& change) {
    if (!MakeFolder(FolderOf(path))) return false;
    // The lock lives beside the file under a name of its own; it is never replaced, so every
    // writer locks the same inode.
    const std::string lockPath = FolderOf(path) + "/." + NameOf(path) + ".lock";
    Fd lock(open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (lock.get() < 0 || LockExclusive(lock.get()) != 0) return false;

    // Re-read under the lock, so a change another program made a moment ago is kept.
    const std::string target = WriteTarget(path);
    std::string before;
    struct stat st{};
    if (stat(target.c_str(), &st) == 0) {
        // Something that is there but cannot be read is never overwritten as if it were empty.
        std::optional<std::string> bytes = S_ISREG(st.st_mode) ? ReadWholeFile(target) : std::nullopt;
        if (!bytes) return false;
        before = std::move(*bytes);
    } else if (errno != ENOENT) {
        return false;
    }
    Document doc = Document::Parse(before);
    if (!change(doc)) return true;  // nothing to change: the file stays as it is
    return ReplaceFile(target, doc.Serialize());
}

}  // namespace win::profile
