#include "lock/account_check.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include "auth/wire.h"
#include "platform/kernel/monotonic.h"
#include "platform/keys/keymap.h"
#include "platform/messages.h"

extern char** environ;

namespace lock {

namespace {

// What PAM said, kept as it came (UTF-8) up to this much; the notice shows at most kShownBytes.
constexpr size_t kSaidBytes = 1024;
constexpr size_t kShownBytes = 255;
// The longest typed text taken (the channel carries 64 bytes), each byte up to three in UTF-8.
constexpr size_t kTextMax = auth::kMaxPayload / 3;
constexpr int kKilledWaitMs = 100;

// The service the helper starts PAM with.
constexpr char kService[] = "korvane-bitmap6";

bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Takes the end of each helper in `children` that has gone.
void ReapGone(std::vector<std::unique_ptr<ProcessChild>>& children) {
    ChildEnd end;
    std::erase_if(children, [&end](const std::unique_ptr<ProcessChild>& c) { return c->Ended(end); });
}

}  // namespace

std::string AccountServiceProblem() {
    const char* wrapped = std::getenv("PAM_WRAPPER");
    const char* dir = std::getenv("PAM_WRAPPER_SERVICE_DIR");
    if (wrapped && std::strcmp(wrapped, "1") == 0 && dir && *dir) {
        if (IsFile(std::string(dir) + "/" + kService)) return {};
    } else {
        for (const char* folder : {"/etc/pam.d/", "/usr/lib/pam.d/"})
            if (IsFile(folder + std::string(kService))) return {};
    }
    return win::Fill(win::Tr("--unlock=account: the PAM service file /etc/pam.d/{1} is missing"), {kService});
}

AccountCheck::AccountCheck(AccountCheckOptions options) : options_(std::move(options)) {}

AccountCheck::~AccountCheck() {
    Stop();
    // A killed helper is gone within moments; one that is not after a short while is left to
    // whoever inherits it.
    const uint64_t until = win::backend::MonotonicMs() + 200;
    while (!dying_.empty() && win::backend::MonotonicMs() < until) {
        ReapGone(dying_);
        if (!dying_.empty()) usleep(1000);
    }
}

void AccountCheck::Stop() {
    if (child_) {
        child_->Signal(SIGKILL);
        // A killed process is gone within moments: a short, bounded wait for it spares a zombie
        // until the next check. One that takes longer (stuck in the kernel) is reaped later.
        if (child_->Fd() >= 0) {
            pollfd p{child_->Fd(), POLLIN, 0};
            poll(&p, 1, kKilledWaitMs);
        }
        dying_.push_back(std::move(child_));
    }
    for (int fd : {socket_, watch_, timer_})
        if (fd >= 0) close(fd);
    socket_ = watch_ = timer_ = -1;
    watchingExit_ = false;
    ReapGone(dying_);
}

void AccountCheck::Finish(Verdict::State state) {
    Stop();
    verdict_.state = state;
    verdict_.message = win::backend::Windows1252FromUtf8Replacing(said_, kShownBytes);
    explicit_bzero(said_.data(), said_.size());
    said_.clear();
}

void AccountCheck::Start(const char* text, size_t length) {
    Stop();
    said_.clear();
    ended_ = garbage_ = false;
    verdict_ = Verdict{Verdict::State::Failed, {}};
    if (length > kTextMax || options_.helper.empty()) return;

    std::vector<std::string> env = options_.env;
    if (env.empty())
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    int pair[2];
    if (null < 0 || socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        if (null >= 0) close(null);
        return;
    }
    // The socket as 3, /dev/null for standard input and output, the locker's standard error.
    child_ = Spawn(Program{options_.helper, -1}, {kAuthHelper}, env, {pair[1]}, null);
    close(pair[1]);
    close(null);
    if (!child_) {
        close(pair[0]);
        return;
    }
    socket_ = pair[0];
    fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
    deadline_ = win::backend::MonotonicMs() + options_.limitMs;
    Watch();
    std::string utf8 = win::backend::Utf8FromWindows1252(std::string_view(text, length));
    const bool sent = utf8.size() <= auth::kMaxPayload && auth::Send(socket_, auth::Packet::Text, utf8.data(), utf8.size());
    explicit_bzero(utf8.data(), utf8.size());
    if (!sent) {
        Stop();
        return;
    }
    verdict_.state = Verdict::State::Pending;
}

// One descriptor for the wait: the socket and the deadline's timer in an epoll. Without one (an
// old kernel) the socket alone, and the caller's own limit.
void AccountCheck::Watch() {
    watch_ = epoll_create1(EPOLL_CLOEXEC);
    timer_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    itimerspec at{};
    at.it_value.tv_sec = static_cast<time_t>(options_.limitMs / 1000);
    at.it_value.tv_nsec = static_cast<long>(options_.limitMs % 1000) * 1000000 + 1000000;  // past the ms
    epoll_event socket{EPOLLIN, {.fd = socket_}}, timer{EPOLLIN, {.fd = timer_}};
    if (watch_ < 0 || timer_ < 0 || timerfd_settime(timer_, 0, &at, nullptr) != 0 ||
        epoll_ctl(watch_, EPOLL_CTL_ADD, socket_, &socket) != 0 || epoll_ctl(watch_, EPOLL_CTL_ADD, timer_, &timer) != 0) {
        for (int* fd : {&watch_, &timer_})
            if (*fd >= 0) close(*fd), *fd = -1;
    }
}

int AccountCheck::Fd() const {
    if (verdict_.state != Verdict::State::Pending) return -1;
    if (watch_ >= 0) return watch_;
    // After the helper's end of the socket closes, its exit is what is waited for.
    return ended_ && child_ && child_->Fd() >= 0 ? child_->Fd() : socket_;
}

void AccountCheck::ReadPackets() {
    unsigned char buffer[auth::kMaxPacket];
    while (!ended_ && !garbage_) {
        auth::Packet type{};
        const char* payload = nullptr;
        size_t length = 0;
        const auth::Received r = auth::Receive(socket_, buffer, false, type, payload, length);
        if (r == auth::Received::WouldBlock) break;
        if (r == auth::Received::End) ended_ = true;
        else if (r == auth::Received::Malformed || type == auth::Packet::Text) garbage_ = true;
        else if (said_.size() < kSaidBytes) {
            if (!said_.empty()) said_ += ' ';
            said_.append(payload, std::min(length, kSaidBytes - said_.size()));
        }
    }
    explicit_bzero(buffer, sizeof buffer);
}

Verdict AccountCheck::Collect() {
    if (verdict_.state != Verdict::State::Pending) return verdict_;
    ReadPackets();
    // A helper whose end this process did not see (none, or not ours to wait for) is never taken
    // for an exit of 0: its code is then -1.
    ChildEnd end{-1, 0};
    const bool gone = !garbage_ && ended_ && (!child_ || child_->Ended(end));
    if (garbage_) {
        std::fprintf(stderr, "%s: %s\n", options_.programName.c_str(),
                     win::Tr("the password helper sent what is not a message; the check failed"));
        Finish(Verdict::State::Failed);
    } else if (gone) {
        child_.reset();
        const int code = end.signal ? -1 : end.code;
        if (code != auth::kAccepted && code != auth::kRefused)
            std::fprintf(stderr, "%s: %s\n", options_.programName.c_str(),
                         end.signal
                             ? win::Fill(win::Tr("the password helper died of signal {1}; the check failed"),
                                         {std::to_string(end.signal)}).c_str()
                             : win::Fill(win::Tr("the password helper ended with {1}; the check failed"),
                                         {std::to_string(code)}).c_str());
        Finish(code == auth::kAccepted ? Verdict::State::Accepted
               : code == auth::kRefused ? Verdict::State::Refused
                                        : Verdict::State::Failed);
    } else if (win::backend::MonotonicMs() >= deadline_) {
        std::fprintf(stderr, "%s: %s\n", options_.programName.c_str(),
                     win::Fill(win::Tr("the password helper did not answer within {1} ms; the check failed"),
                               {std::to_string(options_.limitMs)}).c_str());
        Finish(Verdict::State::Failed);
    } else if (ended_ && !watchingExit_ && watch_ >= 0 && child_ && child_->Fd() >= 0) {
        // Its end of the socket closed, a hang-up that would wake every wait: its exit is watched now.
        epoll_event exit{EPOLLIN, {.fd = child_->Fd()}};
        epoll_ctl(watch_, EPOLL_CTL_DEL, socket_, nullptr);
        epoll_ctl(watch_, EPOLL_CTL_ADD, child_->Fd(), &exit);
        watchingExit_ = true;
    }
    return verdict_;
}

void AccountCheck::Cancel() {
    if (verdict_.state == Verdict::State::Pending) Finish(Verdict::State::Failed);
}

}  // namespace lock
