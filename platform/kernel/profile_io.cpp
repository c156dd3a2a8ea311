// Reading a profile file, and replacing it atomically under an advisory lock so that programs
// writing different keys at the same moment lose nothing, and a reader never sees half a file.
#include "platform/kernel/fd_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/profile.h"
#include "platform/messages.h"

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

std::string Because(const std::string& what) { return what + ": " + std::strerror(errno); }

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

// The temporary files of `target` are ".NAME.XXXXXX", the X's six letters or digits (mkostemp).
constexpr size_t kTempSuffix = 6;

std::string TempPrefix(const std::string& target) { return "." + NameOf(target) + "."; }

bool IsTempName(std::string_view entry, std::string_view prefix) {
    if (entry.size() != prefix.size() + kTempSuffix || entry.substr(0, prefix.size()) != prefix) return false;
    for (const char c : entry.substr(prefix.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// A writer killed between creating its temporary file and renaming it leaves the file behind, a
// copy of the profile with the stored password. Writers make temporary files only under the
// lock, so one found while holding it belongs to nobody alive. Only plain files of that exact
// name pattern, with no other link and made by us or by the profile's owner, are removed: a
// link, a folder, a hard link to some other file or a stranger's file of that name stays.
void RemoveLeftovers(const std::string& target, uid_t owner) {
    DIR* dir = opendir(FolderOf(target).c_str());
    if (!dir) return;
    const std::string prefix = TempPrefix(target);
    while (const dirent* e = readdir(dir)) {
        if (!IsTempName(e->d_name, prefix)) continue;
        struct stat st{};
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || (st.st_uid != geteuid() && st.st_uid != owner)) continue;
        unlinkat(dirfd(dir), e->d_name, 0);
    }
    closedir(dir);
}

// Writes `bytes` to a new file beside `target` and renames it over `target`: the file is either
// the old one or the new one, never a mixture. The new file gets the old one's owner, group and
// mode (`old`, when there was a file); a new file is private to its user.
bool ReplaceFile(const std::string& target, const std::string& bytes, const struct stat* old, std::string& reason) {
    const std::string folder = FolderOf(target);
    std::string tmp = folder + "/" + TempPrefix(target) + std::string(kTempSuffix, 'X');
    Fd fd(mkostemp(tmp.data(), O_CLOEXEC));  // created with mode 0600
    if (fd.get() < 0) {
        reason = Because(Tr("a temporary file cannot be made beside it"));
        return false;
    }
    bool ok = true;
    if (old) {
        struct stat mine{};
        // Owner first: changing it clears the set-id bits, which the mode then puts back.
        ok = fstat(fd.get(), &mine) == 0 &&
             ((mine.st_uid == old->st_uid && mine.st_gid == old->st_gid) || fchown(fd.get(), old->st_uid, old->st_gid) == 0);
        if (!ok) reason = Because(Tr("its owner and group cannot be kept"));
        if (ok && !(ok = fchmod(fd.get(), old->st_mode & 07777) == 0)) reason = Because(Tr("its mode cannot be kept"));
    }
    if (ok && !(ok = kernel::WriteAll(fd.get(), bytes.data(), bytes.size()) && fsync(fd.get()) == 0)) reason = Because(Tr("writing failed"));
    if (close(fd.release()) != 0 && ok) {
        reason = Because(Tr("writing failed"));
        ok = false;
    }
    if (ok && !(ok = rename(tmp.c_str(), target.c_str()) == 0)) reason = Because(Tr("it cannot be replaced"));
    if (!ok) {
        unlink(tmp.c_str());
        return false;
    }
    if (Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir.get() >= 0) fsync(dir.get());
    return true;
}

void Ignore(int) {}

// Takes the lock, waiting at most `limitMs` for another program to release it; else false with
// errno EWOULDBLOCK when the lock stayed held, or why it could not be waited for. The wait is the
// kernel's own (a released lock passes to a waiter at once, however busy the other writers are);
// a timer signal to this thread alone ends it at the limit, and repeats in case one arrives
// just before the wait begins. SIGALRM is borrowed only for that wait (the program has no other
// use for it); its action and this thread's mask are put back afterwards.
bool LockWithin(int fd, int limitMs) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;

    struct sigaction quiet{}, oldAction{};
    quiet.sa_handler = Ignore;  // without SA_RESTART, so that the wait returns EINTR
    sigemptyset(&quiet.sa_mask);
    if (sigaction(SIGALRM, &quiet, &oldAction) != 0) return false;
    sigset_t alarm, oldMask;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &alarm, &oldMask);

    sigevent ev{};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = SIGALRM;
    ev._sigev_un._tid = gettid();  // glibc 2.36 names the field only so
    timer_t timer{};
    bool locked = false;
    int failure = ENOLCK;  // stays when no timer can be made
    if (timer_create(CLOCK_MONOTONIC, &ev, &timer) == 0) {
        itimerspec when{};
        when.it_value.tv_sec = limitMs / 1000;
        when.it_value.tv_nsec = static_cast<long>(limitMs % 1000) * 1000000L;
        when.it_interval.tv_nsec = 10 * 1000000L;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        if (timer_settime(timer, 0, &when, nullptr) == 0) {
            int r;
            while ((r = flock(fd, LOCK_EX)) != 0 && errno == EINTR && std::chrono::steady_clock::now() < deadline) {
            }
            locked = r == 0;
            failure = r == 0 || errno == EINTR ? EWOULDBLOCK : errno;
        }
        // A signal still due is delivered on the way out of this call, to the quiet handler.
        timer_delete(timer);
    }
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    sigaction(SIGALRM, &oldAction, nullptr);
    errno = failure;
    return locked;
}

}  // namespace

FileBytes ReadWholeFile(const std::string& path) {
    FileBytes out;
    // O_NONBLOCK so that a planted FIFO cannot hang the reader; only regular files are read.
    Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno != ENOENT && errno != ENOTDIR) out.status = FileBytes::Refused, out.reason = Because(Tr("it cannot be read"));
        return out;
    }
    out.status = FileBytes::Refused;
    const std::string tooBig = Fill(Tr("it is larger than the limit of {1} MiB"), {std::to_string(kMaxFileBytes >> 20)});
    struct stat st{};
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        out.reason = Tr("it is not a regular file");
        return out;
    }
    if (static_cast<uintmax_t>(st.st_size) > kMaxFileBytes) {
        out.reason = tooBig;
        return out;
    }
    // Memory of the file's own size; a file that grows meanwhile is read on in chunks.
    std::string& bytes = out.bytes;
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    for (;;) {
        char chunk[65536];
        const bool intoBytes = got < bytes.size();
        char* into = intoBytes ? bytes.data() + got : chunk;
        const ssize_t n = read(fd.get(), into, intoBytes ? bytes.size() - got : sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.reason = Because(Tr("it cannot be read"));
            return out;
        }
        if (n == 0) break;
        if (!intoBytes) bytes.append(chunk, static_cast<size_t>(n));
        got += static_cast<size_t>(n);
        if (got > kMaxFileBytes) {
            out.reason = tooBig;
            out.bytes.clear();
            return out;
        }
    }
    bytes.resize(got);
    out.status = FileBytes::Read;
    return out;
}

bool ApplyChange(const std::string& path, const std::function<bool(Document&)>& change, std::string& reason) {
    if (!MakeFolder(FolderOf(path))) {
        reason = Because(Tr("its folder cannot be made"));
        return false;
    }
    // The lock lives beside the file under a name of its own; it is never replaced, so every
    // writer locks the same inode.
    const std::string lockName = "." + NameOf(path) + ".lock";
    Fd lock(open((FolderOf(path) + "/" + lockName).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (lock.get() < 0) {
        reason = Because(Fill(Tr("its lock file {1} cannot be opened"), {lockName}));
        return false;
    }
    if (!LockWithin(lock.get(), kLockWaitMs)) {
        reason = errno == EWOULDBLOCK ? Fill(Tr("another program has held its lock {1} for more than {2} seconds"),
                                             {lockName, std::to_string(kLockWaitMs / 1000)})
                                      : Because(Fill(Tr("its lock {1} cannot be taken"), {lockName}));
        return false;
    }

    // Re-read under the lock, so a change another program made a moment ago is kept.
    const std::string target = WriteTarget(path);
    struct stat st{};
    const bool exists = stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        reason = Because(Tr("it cannot be examined"));
        return false;
    }
    RemoveLeftovers(target, exists ? st.st_uid : geteuid());
    std::string before;
    if (exists) {
        // A file without its owner's write bit is frozen on purpose, whoever runs the program:
        // replacing it would need only the folder's permission, so the bit is checked here.
        if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) {
            reason = Tr("it is read-only");
            return false;
        }
        // Something that is there but cannot be read is never overwritten as if it were empty.
        FileBytes file = S_ISREG(st.st_mode) ? ReadWholeFile(target) : FileBytes{FileBytes::Refused, {}, Tr("it is not a regular file")};
        if (file.status != FileBytes::Read) {
            reason = file.status == FileBytes::Missing ? Tr("it vanished while being read") : file.reason;
            return false;
        }
        before = std::move(file.bytes);
    }
    Document doc = Document::Parse(std::move(before));
    if (!change(doc)) return true;  // nothing to change: the file stays as it is
    if (doc.Serialize().size() > kMaxFileBytes) {
        reason = Fill(Tr("the result would be larger than the limit of {1} MiB"), {std::to_string(kMaxFileBytes >> 20)});
        return false;
    }
    return ReplaceFile(target, doc.Serialize(), exists ? &st : nullptr, reason);
}

}  // namespace win::profile
