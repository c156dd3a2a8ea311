// The display claim: a second claim of one display learns of the first only from its answer;
// a held lock without that answer (another program, a frozen saver, a wrong answer) never stops a
// run; other displays do not meet; the display's names come to one key.
#include "lock/instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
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
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace lock {

// Answers for a held claim on a thread of its own, as a live saver's locker does in its wait.
// Stops and joins when destroyed.
class AnswerOnThread {
public:
    explicit AnswerOnThread(DisplayClaim& claim);
    ~AnswerOnThread();
    AnswerOnThread(const AnswerOnThread&) = delete;
    AnswerOnThread& operator=(const AnswerOnThread&) = delete;

private:
    int stop_[2] = {-1, -1};
    std::thread thread_;
};


AnswerOnThread::AnswerOnThread(DisplayClaim& claim) {
    if (claim.fd() < 0 || pipe2(stop_, O_CLOEXEC) != 0) return;
    // The thread takes no signal: the ending signals stay the main thread's to act on.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    thread_ = std::thread([&claim, stop = stop_[0]] {
        for (;;) {
            pollfd p[2] = {{claim.fd(), POLLIN, 0}, {stop, POLLIN, 0}};
            if (poll(p, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (p[1].revents) return;
            while (claim.Answer()) {
            }
        }
    });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

AnswerOnThread::~AnswerOnThread() {
    if (stop_[1] >= 0) {
        const char c = 0;
        while (write(stop_[1], &c, 1) < 0 && errno == EINTR) {
        }
    }
    if (thread_.joinable()) thread_.join();
    for (int fd : stop_)
        if (fd >= 0) close(fd);
}


}  // namespace lock

namespace {

using lock::DisplayClaim;
using Outcome = DisplayClaim::Outcome;
constexpr char kKey[] = "x11 :7.0";

class Claim : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "korvane-claim-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        folder_ = root_ + "/claims";
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // The one file of the folder with that ending.
    std::string FileEnding(const std::string& ending) const {
        for (const auto& e : std::filesystem::directory_iterator(folder_))
            if (e.path().string().ends_with(ending)) return e.path().string();
        return {};
    }
    // Where the socket of kKey's claim is, once a claim has made the lock file.
    std::string SocketPath() const {
        const std::string lockPath = FileEnding(".lock");
        return lockPath.substr(0, lockPath.size() - 5) + ".sock";
    }
    // Another program holds the lock of kKey, and nothing answers: the lock a claim took, kept
    // after the claim is gone.
    int ForeignHolder() {
        DisplayClaim claim = DisplayClaim::Take(folder_, kKey);
        EXPECT_EQ(claim.outcome(), Outcome::Held);
        const int fd = open(FileEnding(".lock").c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        claim = DisplayClaim();
        EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        return fd;
    }
    std::string root_, folder_;
};

TEST_F(Claim, TheSecondClaimEndsOnlyWhenTheHolderAnswers) {
    DisplayClaim first = DisplayClaim::Take(folder_, kKey);
    ASSERT_EQ(first.outcome(), Outcome::Held);
    EXPECT_GE(first.fd(), 0);
    EXPECT_TRUE(first.note().empty()) << first.note();
    struct stat st {};
    ASSERT_EQ(stat(folder_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(FileEnding(".sock").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(FileEnding(".lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A holder that answers nobody (frozen) does not stop the second, which says so.
    const auto start = std::chrono::steady_clock::now();
    DisplayClaim silent = DisplayClaim::Take(folder_, kKey, 150);
    EXPECT_EQ(silent.outcome(), Outcome::Unheld);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    EXPECT_NE(silent.note().find("no saver answers that it covers :7.0"), std::string::npos) << silent.note();
    EXPECT_EQ(silent.fd(), -1);
    EXPECT_TRUE(first.Answer());   // the asker that gave up still waited in the queue
    EXPECT_FALSE(first.Answer());  // and nobody else: it never blocks

    {
        lock::AnswerOnThread answering(first);
        DisplayClaim second = DisplayClaim::Take(folder_, kKey);
        EXPECT_EQ(second.outcome(), Outcome::Covered);
        EXPECT_TRUE(second.note().empty());
    }
    // Once the holder is gone the next one holds the display, on a fresh socket.
    first = DisplayClaim();
    EXPECT_EQ(FileEnding(".sock"), "");
    DisplayClaim next = DisplayClaim::Take(folder_, kKey);
    EXPECT_EQ(next.outcome(), Outcome::Held);
    EXPECT_GE(next.fd(), 0);
}

TEST_F(Claim, AnotherDisplayIsClaimedBesideIt) {
    DisplayClaim a = DisplayClaim::Take(folder_, "x11 :7.0");
    DisplayClaim b = DisplayClaim::Take(folder_, "x11 :8.0");
    DisplayClaim c = DisplayClaim::Take(folder_, "x11 :7.1");
    EXPECT_EQ(a.outcome(), Outcome::Held);
    EXPECT_EQ(b.outcome(), Outcome::Held);
    EXPECT_EQ(c.outcome(), Outcome::Held);
}

TEST_F(Claim, AForeignHolderDoesNotStopTheRun) {
    const int foreign = ForeignHolder();
    DisplayClaim claim = DisplayClaim::Take(folder_, kKey, 100);
    EXPECT_EQ(claim.outcome(), Outcome::Unheld);
    EXPECT_NE(claim.note().find("is held"), std::string::npos) << claim.note();
    close(foreign);
    EXPECT_EQ(DisplayClaim::Take(folder_, kKey).outcome(), Outcome::Held);
}

// A socket at the claim's place, of a program that is not a saver covering this display.
TEST_F(Claim, OnlyTheExactAnswerStopsTheRun) {
    struct Case {
        const char* name;
        std::string answer;  // what the socket says before it closes
        bool accept;         // whether it takes the connection at all
        Outcome outcome;
    };
    const Case cases[] = {
        {"right", lock::AnswerFor(kKey), true, Outcome::Covered},
        {"another display", lock::AnswerFor("x11 :8.0"), true, Outcome::Unheld},
        {"a prefix of the answer", lock::AnswerFor(kKey).substr(0, 10), true, Outcome::Unheld},
        {"the answer and more", lock::AnswerFor(kKey) + "x", true, Outcome::Unheld},
        {"nothing, then closes", "", true, Outcome::Unheld},
        {"never accepts", "", false, Outcome::Unheld},
    };
    const int foreign = ForeignHolder();
    const std::string path = SocketPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(listen(s, 4), 0);
        std::thread server([&] {
            if (!c.accept) return;
            const int fd = accept(s, nullptr, nullptr);
            if (fd < 0) return;
            EXPECT_EQ(write(fd, c.answer.data(), c.answer.size()), static_cast<ssize_t>(c.answer.size()));
            close(fd);
        });
        EXPECT_EQ(DisplayClaim::Take(folder_, kKey, 200).outcome(), c.outcome);
        server.join();
        close(s);
        unlink(path.c_str());
    }
    close(foreign);
}

TEST_F(Claim, AStaleSocketOfADeadHolderIsReplaced) {
    { DisplayClaim claim = DisplayClaim::Take(folder_, kKey); }
    // A holder that died leaves its socket behind, bound by nobody.
    const std::string sock = SocketPath();
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, sock.c_str());
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(s);
    DisplayClaim claim = DisplayClaim::Take(folder_, kKey);
    ASSERT_EQ(claim.outcome(), Outcome::Held);
    EXPECT_TRUE(claim.note().empty()) << claim.note();
    lock::AnswerOnThread answering(claim);
    EXPECT_EQ(DisplayClaim::Take(folder_, kKey).outcome(), Outcome::Covered);
}

TEST_F(Claim, AFolderNotOursAloneOrALinkIsNeverUsed) {
    ASSERT_EQ(mkdir(folder_.c_str(), 0755), 0);
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    DisplayClaim open = DisplayClaim::Take(folder_, kKey);
    EXPECT_EQ(open.outcome(), Outcome::Unheld);
    EXPECT_NE(open.note().find("not a folder of ours alone"), std::string::npos) << open.note();
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
    ASSERT_EQ(rmdir(folder_.c_str()), 0);

    // A link at the folder's place is refused, and one at the lock's place is not followed.
    const std::string real = root_ + "/real";
    ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
    ASSERT_EQ(symlink(real.c_str(), folder_.c_str()), 0);
    EXPECT_EQ(DisplayClaim::Take(folder_, kKey).outcome(), Outcome::Unheld);
    ASSERT_EQ(unlink(folder_.c_str()), 0);

    { DisplayClaim claim = DisplayClaim::Take(folder_, kKey); }
    const std::string lockPath = FileEnding(".lock");
    ASSERT_EQ(unlink(lockPath.c_str()), 0);
    const std::string victim = root_ + "/victim";
    ASSERT_EQ(symlink(victim.c_str(), lockPath.c_str()), 0);
    EXPECT_EQ(DisplayClaim::Take(folder_, kKey).outcome(), Outcome::Unheld);
    EXPECT_FALSE(std::filesystem::exists(victim));
}

TEST_F(Claim, NoKeyOrNoFolderLocksWithoutAClaim) {
    EXPECT_EQ(DisplayClaim::Take(folder_, "").outcome(), Outcome::Unheld);
    EXPECT_EQ(DisplayClaim::Take("", kKey).outcome(), Outcome::Unheld);
    EXPECT_FALSE(std::filesystem::exists(folder_));
}

TEST(DisplayKey, EveryNameOfOneXDisplayIsOneKey) {
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const std::string own = std::string(host) + ":3";
    const struct {
        const char* display;
        const char* key;
    } cases[] = {
        {":0", "x11 :0.0"},           {":0.0", "x11 :0.0"},
        {"unix:0", "x11 :0.0"},       {"localhost:0.0", "x11 :0.0"},
        {"unix/:0", "x11 :0.0"},      {":00", "x11 :0.0"},
        {":0.1", "x11 :0.1"},         {":12", "x11 :12.0"},
        {own.c_str(), "x11 :3.0"},    {"far.example:2.1", "x11 far.example:2.1"},
        {"tcp/far.example:2", "x11 far.example:2.0"},
        {"", ""},                     {"nodisplay", ""},
        {":", ""},                    {":x", ""},
        {":0.x", ""},                 {"host::0", ""},
        {":-1", ""},                  {":99999999999", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(lock::XDisplayKey(c.display), c.key) << c.display;
    EXPECT_EQ(lock::XDisplayKey(nullptr), "");
}

TEST(DisplayKey, TheWaylandSocketIsKeyedByItsFullPath) {
    const struct {
        const char* display;
        const char* socket;
        const char* runtime;
        const char* key;
    } cases[] = {
        {"wayland-1", nullptr, "/nonexistent/run", "wayland /nonexistent/run/wayland-1"},
        {nullptr, nullptr, "/nonexistent/run", "wayland /nonexistent/run/wayland-0"},
        {"", nullptr, "/nonexistent/run", "wayland /nonexistent/run/wayland-0"},
        {"/nonexistent/sock", nullptr, nullptr, "wayland /nonexistent/sock"},
        {"wayland-1", nullptr, nullptr, ""},
        {"wayland-1", "5", "/nonexistent/run", ""},  // an inherited descriptor has no name
    };
    for (const auto& c : cases)
        EXPECT_EQ(lock::WaylandDisplayKey(c.display, c.socket, c.runtime), c.key) << (c.display ? c.display : "(unset)");
}

TEST(DisplayKey, AWaylandSocketReachedThroughALinkIsTheSameKey) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "korvane-key-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::string real = tmpl + "/wayland-5";
    { std::ofstream(real) << ""; }
    ASSERT_EQ(symlink(real.c_str(), (tmpl + "/alias").c_str()), 0);
    EXPECT_EQ(lock::WaylandDisplayKey("alias", nullptr, tmpl.c_str()),
              lock::WaylandDisplayKey("wayland-5", nullptr, tmpl.c_str()));
    std::filesystem::remove_all(tmpl);
}

}  // namespace
