/*
 * Makes sure that two runs covering one display can find out about each other. A display name is
 * reduced to a key, and the key to a lock file and a socket in a private folder. Take either gets
 * the lock and listens, or asks the holder over the socket; Answer is the holder's side of that
 * exchange. HandOver and Adopt carry a held claim through an exec, with the descriptors' ownership
 * moving along. Failures end in a note and an outcome that still lets the run lock.
 */
#include "lock/instance.h"
#include "platform/messages.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>


namespace lock {

namespace {

using Clock = std::chrono::steady_clock;

// The limit of nine digits keeps the value, at most 999999999, within what strtoul can return even
// where long has 32 bits.
bool AllDigits(const std::string& s) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The file names stand for the key, which may be a long path: a 64-bit FNV-1a of it. Two keys that
// met in one name would only make both runs lock (the answer carries the whole key).
std::string NameOf(const std::string& key) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    // Sixteen hexadecimal digits, padded with zeros, and the ending zero.
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
    return name;
}

// Compares the other end's user, as the kernel recorded it, with our effective user. A failed
// query counts as a stranger. Both the asker and the holder check this.
bool PeerIsUs(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred && cred.uid == geteuid();
}

// A path that does not fit with its ending zero is refused rather than cut short, since a
// shortened path would name another socket.
bool SocketAddress(const std::string& path, sockaddr_un& addr) {
    addr = {};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Rounds up, so that 0 is returned only once the deadline has come: with 0.3 ms left it gives 1,
// where rounding down would make the caller give up early.
int MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The folder must be ours alone: anyone else who could write in it could plant the socket.
bool PrepareFolder(const std::string& folder, std::string& why) {
    // A folder that exists already is no failure here; whether it will do is decided by the checks
    // below, which a new one passes through as well.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = win::Fill(win::Tr("cannot make {1}: {2}"), {folder, std::strerror(errno)});
        return false;
    }
    struct stat st {};
    // lstat does not follow a link, so a link to a good folder is refused too. The mask rejects
    // any right for group or others: 0755 & 0077 leaves 0055, while 0700 leaves 0.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 0077) != 0) {
        why = win::Fill(win::Tr("{1} is not a folder of ours alone"), {folder});
        return false;
    }
    return true;
}

// Yes needs the exact answer for the key; Other means that something else was heard, Silent that
// nothing was. Take acts on Yes alone and treats the other two alike.
enum class Asked { Yes, Other, Silent };

// Asks the holder of the claim whether it covers `key`. It may be between taking the lock and
// listening, so a missing or refusing socket is tried again until the time is up.
Asked AskHolder(const std::string& path, const std::string& key, int answerMs, std::string& heard) {
    // One deadline covers both connecting and reading, so the retries and a slow answer share the
    // same `answerMs`.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(answerMs);
    sockaddr_un addr;
    if (!SocketAddress(path, addr)) return Asked::Silent;
    int fd = -1;
    for (;;) {
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return Asked::Silent;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) break;
        close(fd);
        fd = -1;
        const int left = MsLeft(deadline);
        if (left == 0) return Asked::Silent;
        // Used as a plain sleep, with no descriptors: at most 25 ms between tries, and never past
        // the deadline.
        poll(nullptr, 0, left < 25 ? left : 25);
    }
    if (!PeerIsUs(fd)) {
        close(fd);
        heard = "a socket of another user";
        return Asked::Other;
    }
    const std::string want = AnswerFor(key);
    std::string got;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The time left is worked out anew for each read, so a holder that sends its answer in
        // small pieces cannot stretch the wait.
        const int left = MsLeft(deadline);
        if (left == 0 || poll(&p, 1, left) <= 0) break;
        char buf[256];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            got.append(buf, static_cast<size_t>(n));
            if (got.size() > want.size()) break;  // more than any answer of ours
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // End of the answer.
        close(fd);
        // The answer is compared only once the holder has closed its end. The right text without
        // the close runs into the deadline and is not a yes, which is why Answer closes straight
        // after sending.
        if (got == want) return Asked::Yes;
        heard = got.empty() ? "no answer" : "an answer for another display";
        return got.empty() ? Asked::Silent : Asked::Other;
    }
    close(fd);
    heard = got.empty() ? "no answer" : "an answer that is not ours";
    return got.empty() ? Asked::Silent : Asked::Other;
}

}  // namespace

// ":0", "unix:0" and "localhost:0.0" all become "x11 :0.0", and "tcp/far:1" becomes "x11 far:1.0".
// Runs can only meet if they reach the same text, so a change to this form separates old and new
// runs.
std::string XDisplayKey(const char* display) {
    if (!display || !*display) return {};
    std::string name = display;
    const size_t colon = name.rfind(':');
    if (colon == std::string::npos) return {};
    std::string host = name.substr(0, colon);
    std::string rest = name.substr(colon + 1);
    // "tcp/host", "unix/host": the transport does not change which server it is.
    if (const size_t slash = host.find('/'); slash != std::string::npos) host = host.substr(slash + 1);
    // "host::N" is DECnet; we never cover such a display, and its key stays apart.
    if (!host.empty() && host.back() == ':') return {};
    std::string screen = "0";
    if (const size_t dot = rest.find('.'); dot != std::string::npos) {
        screen = rest.substr(dot + 1);
        rest.resize(dot);
    }
    if (!AllDigits(rest) || !AllDigits(screen)) return {};
    // Numbers as numbers: ":00" and ":0" are one display.
    const unsigned long number = std::strtoul(rest.c_str(), nullptr, 10);
    const unsigned long screenNumber = std::strtoul(screen.c_str(), nullptr, 10);
    // Zeroed, and one byte longer than gethostname is told, so the name ends in a zero even if the
    // call cuts it short.
    char hostName[HOST_NAME_MAX + 1] = {};
    const bool named = gethostname(hostName, sizeof hostName - 1) == 0 && hostName[0];
    if (host == "unix" || host == "localhost" || (named && host == hostName)) host.clear();
    return "x11 " + host + ":" + std::to_string(number) + "." + std::to_string(screenNumber);
}

// "wayland-1" in "/run/user/1000" gives "wayland /run/user/1000/wayland-1" when no link is
// involved. An absolute name needs no runtime folder. If the path cannot be resolved, it is used
// as it stands.
std::string WaylandDisplayKey(const char* waylandDisplay, const char* waylandSocket, const char* runtimeDir) {
    if (waylandSocket && *waylandSocket) return {};
    std::string path = waylandDisplay && *waylandDisplay ? waylandDisplay : "wayland-0";
    if (path[0] != '/') {
        if (!runtimeDir || !*runtimeDir) return {};
        path = std::string(runtimeDir) + "/" + path;
    }
    // One socket reached through a link is still one compositor.
    if (char* real = realpath(path.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    return "wayland " + path;
}

std::string AnswerFor(const std::string& key) { return "korvane-bitmap6 covers " + key + "\n"; }

DisplayClaim::DisplayClaim(DisplayClaim&& other) noexcept { *this = std::move(other); }

DisplayClaim& DisplayClaim::operator=(DisplayClaim&& other) noexcept {
    if (this == &other) return *this;
    // What this object holds must go before its fields are overwritten, since Release removes the
    // socket by the old socketPath_.
    Release();
    outcome_ = other.outcome_;
    note_ = std::move(other.note_);
    key_ = std::move(other.key_);
    socketPath_ = std::move(other.socketPath_);
    lock_ = other.lock_;
    listen_ = other.listen_;
    other.outcome_ = Outcome::None;
    // Without this the moved-from object's destructor would close the descriptors and remove the
    // socket of the claim that now lives here.
    other.lock_ = other.listen_ = -1;
    other.socketPath_.clear();
    return *this;
}

DisplayClaim::~DisplayClaim() { Release(); }

void DisplayClaim::Release() {
    // The socket goes while the lock is still held, so that it is never a later holder's.
    if (listen_ >= 0) {
        unlink(socketPath_.c_str());
        close(listen_);
        listen_ = -1;
    }
    // Closing gives up the flock once no other descriptor shares the open file. The lock file
    // itself stays on disk: if it were removed, one run could lock the old file and another a new
    // one of the same name.
    if (lock_ >= 0) {
        close(lock_);
        lock_ = -1;
    }
}

DisplayClaim DisplayClaim::Take(const std::string& folder, const std::string& key, int answerMs) {
    DisplayClaim claim;
    claim.key_ = key;
    // Set first, so that every early return below means "lock anyway" unless a later step says
    // otherwise.
    claim.outcome_ = Outcome::Unheld;
    if (folder.empty() || key.empty()) {
        claim.note_ = key.empty() ? win::Tr("the display has no name to claim it by; locking without a claim")
                                  : win::Tr("no folder for the instance claim; locking without one");
        return claim;
    }
    std::string why;
    if (!PrepareFolder(folder, why)) {
        claim.note_ = win::Fill(win::Tr("{1}; locking without an instance claim"), {why});
        return claim;
    }
    const std::string base = folder + "/" + NameOf(key);
    const std::string lockPath = base + ".lock";
    claim.socketPath_ = base + ".sock";
    // O_NOFOLLOW: a link planted at the lock's name is never followed (nor created through).
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        claim.note_ = win::Fill(win::Tr("cannot open {1}: {2}; locking without an instance claim"), {lockPath, std::strerror(errno)});
        return claim;
    }
    int r;
    while ((r = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (r != 0) {
        // Saved before close, which may change errno.
        const int err = errno;
        close(fd);
        // EWOULDBLOCK alone means that somebody else has the lock; only then is there a holder to
        // ask.
        if (err != EWOULDBLOCK) {
            claim.note_ = win::Fill(win::Tr("cannot lock {1}: {2}; locking without an instance claim"), {lockPath, std::strerror(err)});
            return claim;
        }
        std::string heard;
        if (AskHolder(claim.socketPath_, key, answerMs, heard) == Asked::Yes) {
            claim.outcome_ = Outcome::Covered;
            return claim;
        }
        // Shows the key without its first word: "x11 :0.0" is reported as ":0.0".
        claim.note_ = win::Fill(win::Tr("{1} is held, but no saver answers that it covers {2} ({3}); locking anyway"),
                                {lockPath, key.substr(key.find(' ') + 1), heard});
        return claim;
    }
    // From here the claim owns the descriptor, and its destructor gives the lock up on any return.
    claim.lock_ = fd;
    claim.outcome_ = Outcome::Held;
    // A socket left by a holder that died is ours to replace now.
    unlink(claim.socketPath_.c_str());
    sockaddr_un addr;
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0 || !SocketAddress(claim.socketPath_, addr) ||
        bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        // The outcome stays Held, as the lock is ours; only the answering is lost. fd() then gives
        // -1, and HandOver refuses such a claim.
        claim.note_ = win::Fill(win::Tr("cannot answer on {1}: {2}; a second saver will not know of this one"),
                                {claim.socketPath_, s < 0 ? std::strerror(errno) : win::Tr("the path is too long or taken")});
        if (s >= 0) close(s);
        return claim;
    }
    claim.listen_ = s;
    // The folder is ours alone already; the socket's own mode says the same.
    if (chmod(claim.socketPath_.c_str(), 0600) != 0 || listen(s, 8) != 0) {
        claim.note_ = win::Fill(win::Tr("cannot answer on {1}: {2}"), {claim.socketPath_, std::strerror(errno)});
        unlink(claim.socketPath_.c_str());
        close(s);
        // Socket and path are gone already, so Release must not see a descriptor to close again.
        claim.listen_ = -1;
    }
    return claim;
}

// Takes one asker for each call. One of another user is closed without a word but still gives
// true, since it was taken off the queue. It relies on the listening socket being non-blocking,
// which Take and Adopt both set.
bool DisplayClaim::Answer() {
    if (listen_ < 0) return false;
    int fd;
    while ((fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) < 0 && errno == EINTR) {
    }
    if (fd < 0) return false;
    if (PeerIsUs(fd)) {
        const std::string answer = AnswerFor(key_);
        // A fresh socket's buffer takes the short answer whole; an asker that reads nothing loses it.
        const ssize_t sent = send(fd, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        (void)sent;
    }
    close(fd);
    return true;
}

bool DisplayClaim::HandOver(Handed& out) {
    // Both descriptors are needed: a claim that holds the lock but could not listen stays with
    // this object.
    if (outcome_ != Outcome::Held || lock_ < 0 || listen_ < 0) return false;
    // Clears close-on-exec. If that fails, this object still owns both descriptors and releases
    // them as usual.
    for (int fd : {lock_, listen_})
        if (fcntl(fd, F_SETFD, 0) != 0) return false;
    out = Handed{lock_, listen_, key_, socketPath_};
    // The lock and the socket file must outlive this object, so its Release is left with nothing
    // to close or unlink.
    lock_ = listen_ = -1;
    outcome_ = Outcome::None;
    return true;
}

DisplayClaim DisplayClaim::Adopt(const Handed& handed) {
    DisplayClaim claim;
    claim.outcome_ = Outcome::Unheld;
    struct stat st {};
    int listening = 0, domain = 0;
    socklen_t len = sizeof listening, dlen = sizeof domain;
    // The numbers come from a command line, so each is tested for what it should be: a regular
    // file, and a local socket that is already listening. The checks stop at the first that fails.
    const bool fits = handed.lock >= 0 && handed.listen >= 0 && handed.lock != handed.listen &&
                      fstat(handed.lock, &st) == 0 && S_ISREG(st.st_mode) &&
                      getsockopt(handed.listen, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) == 0 && listening &&
                      getsockopt(handed.listen, SOL_SOCKET, SO_DOMAIN, &domain, &dlen) == 0 && domain == AF_UNIX &&
                      !handed.key.empty() && !handed.socketPath.empty();
    if (!fits) {
        // Standard input, output and error are spared, even if a wrong number names one of them.
        for (int fd : {handed.lock, handed.listen})
            if (fd > 2) close(fd);
        claim.note_ = win::Tr("the display's claim handed over is not one; locking without it");
        return claim;
    }
    // Close-on-exec was cleared for the one exec and is put back, since a process started later
    // that inherited the lock's descriptor would keep the display locked after this one ended.
    for (int fd : {handed.lock, handed.listen}) fcntl(fd, F_SETFD, FD_CLOEXEC);
    const int flags = fcntl(handed.listen, F_GETFL);
    if (flags >= 0) fcntl(handed.listen, F_SETFL, flags | O_NONBLOCK);
    claim.outcome_ = Outcome::Held;
    claim.lock_ = handed.lock, claim.listen_ = handed.listen;
    claim.key_ = handed.key, claim.socketPath_ = handed.socketPath;
    return claim;
}

}  // namespace lock
