// What the program hands the locker through an exec: its command line both ways, the desktop
// picture in a sealed memory file, and the display's claim.
#include "lock/handover.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "lock/instance.h"

namespace {

using lock::Handover;

std::vector<std::string> Args(std::initializer_list<const char*> list) { return {list.begin(), list.end()}; }

TEST(HandoverTest, TheLockersCommandLineComesBackAsItWasGiven) {
    Handover h;
    h.wayland = true;
    h.programName = "korvane-bitmap6";
    h.lockFdVariable = "KORVANE_LOCK_FD";
    h.profileDir = "/home/u/.config/korvane";
    // These numbers are never opened, so the parser may not insist on live descriptors. They
    // differ from one another so that two swapped fields would show.
    h.saverProgram = 7, h.desktop = 8, h.endsByTicks = true;
    h.claimLock = 3, h.claimListen = 4, h.claimKey = "x11 :0.0", h.claimSocket = "/run/k/a.sock";
    // The saver's own line may hold anything, "--" and the locker's option names included.
    h.saverArgv = {"korvane-bitmap6", "--ticks=3", "--", "--saver-fd=9", "/s"};
    h.unlock = "account", h.readyFds = {5, 9}, h.sleepLockFds = {6};
    Handover back;
    std::string error;
    ASSERT_TRUE(lock::ParseLockerArguments(lock::LockerArguments(h), back, error)) << error;
    EXPECT_TRUE(back.wayland);
    EXPECT_EQ(back.programName, h.programName);
    EXPECT_EQ(back.lockFdVariable, h.lockFdVariable);
    EXPECT_EQ(back.profileDir, h.profileDir);
    // 7 and not 9: the --saver-fd=9 stands after the first "--", where everything belongs to the
    // saver's own line.
    EXPECT_EQ(back.saverProgram, 7);
    EXPECT_EQ(back.desktop, 8);
    EXPECT_TRUE(back.endsByTicks);
    EXPECT_EQ(back.claimLock, 3);
    EXPECT_EQ(back.claimListen, 4);
    EXPECT_EQ(back.claimKey, h.claimKey);
    EXPECT_EQ(back.claimSocket, h.claimSocket);
    EXPECT_EQ(back.saverArgv, h.saverArgv);
    EXPECT_EQ(back.unlock, "account");
    EXPECT_EQ(back.readyFds, h.readyFds);
    EXPECT_EQ(back.sleepLockFds, h.sleepLockFds);

    // Without the optional parts, and with no profile folder known.
    Handover plain;
    plain.programName = "p", plain.lockFdVariable = "V", plain.saverProgram = 0, plain.saverArgv = {"p", "/s"};
    // back still holds the first line's values, so the parse must also reset what this line leaves
    // out: desktop goes from 8 to -1, endsByTicks from true to false, readyFds from two entries to
    // none.
    ASSERT_TRUE(lock::ParseLockerArguments(lock::LockerArguments(plain), back, error)) << error;
    EXPECT_FALSE(back.wayland);
    EXPECT_EQ(back.desktop, -1);
    EXPECT_EQ(back.claimLock, -1);
    EXPECT_FALSE(back.endsByTicks);
    EXPECT_EQ(back.profileDir, "");
    EXPECT_EQ(back.unlock, "") << "the profile's choice";
    EXPECT_TRUE(back.readyFds.empty());
}

TEST(HandoverTest, ALineThatIsNotTheProgramsIsRefused) {
    // The options a line must carry. Even an unknown profile folder is written, as an empty
    // --profile-dir=, and leaving the option out is refused.
    const std::vector<const char*> needed = {"--backend=x11", "--name=p", "--lock-fd-variable=V", "--profile-dir=",
                                             "--saver-fd=5"};
    const struct {
        std::vector<std::string> args;
        const char* why;
    } cases[] = {
        {{}, "empty"},
        {Args({"--backend=x11", "--name=p", "--lock-fd-variable=V", "--profile-dir=", "--saver-fd=5"}), "no --"},
        {Args({"--backend=x11", "--name=p", "--lock-fd-variable=V", "--profile-dir=", "--saver-fd=5", "--"}),
         "no saver line"},
        {Args({"--name=p", "--lock-fd-variable=V", "--profile-dir=", "--saver-fd=5", "--", "p"}), "no back end"},
        {Args({"--backend=x11", "--name=p", "--lock-fd-variable=V", "--profile-dir=", "--", "p"}), "no program"},
        {Args({"--backend=x11", "--name=p", "--lock-fd-variable=V", "--saver-fd=5", "--", "p"}), "no profile"},
        {Args({"--backend=x12", "--name=p", "--lock-fd-variable=V", "--profile-dir=", "--saver-fd=5", "--", "p"}),
         "unknown back end"},
        {Args({"--backend=x11", "--name=p", "--lock-fd-variable=V", "--profile-dir=", "--saver-fd=-1", "--", "p"}),
         "negative descriptor"},
        {Args({"--backend=x11", "--name=p", "--lock-fd-variable=V", "--profile-dir=", "--saver-fd=5x", "--", "p"}),
         "descriptor with junk"},
        {Args({"--backend=x11", "--name=p", "--lock-fd-variable=V", "--profile-dir=", "--saver-fd=5",
               "--claim-fds=3,4", "--", "p"}),
         "claim without its key"},
        {Args({"--backend=x11", "--name=p", "--lock-fd-variable=V", "--profile-dir=", "--saver-fd=5",
               "--claim-fds=3", "--claim-key=k", "--claim-socket=s", "--", "p"}),
         "one claim descriptor"},
        {Args({"--backend=x11", "--name=p", "--lock-fd-variable=V", "--profile-dir=", "--saver-fd=5", "--record=x",
               "--", "p"}),
         "an option of the program's"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Handover h;
        std::string error;
        EXPECT_FALSE(lock::ParseLockerArguments(c.args, h, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    // The control: the same options plus "--" and a saver line do parse. Without it, a parser that
    // refused everything would pass the whole table.
    std::vector<std::string> good(needed.begin(), needed.end());
    good.insert(good.end(), {"--", "p"});
    Handover h;
    std::string error;
    EXPECT_TRUE(lock::ParseLockerArguments(good, h, error)) << "the rows above differ from this one only in their fault";
}

TEST(HandoverTest, TheDesktopPictureCrossesInASealedFile) {
    lock::Picture p;
    p.width = 3, p.height = 2;
    p.pixels = {1, 2, 3, 0xffffff, 0x123456, 0};
    std::string error;
    // The descriptor is the test's only until ReadDesktopPicture takes it, which closes it after a
    // good read; the flag and the seal must therefore be looked at first.
    const int fd = lock::DesktopPictureFd(p, error);
    ASSERT_GE(fd, 0) << error;
    EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "it must survive the exec";
    EXPECT_NE(fcntl(fd, F_GET_SEALS) & F_SEAL_WRITE, 0);
    std::optional<lock::Picture> back = lock::ReadDesktopPicture(fd, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->pixels, p.pixels);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "read and closed";

    // Files that are not such a picture: too short for their size, sizes out of range, a pipe.
    const std::vector<std::vector<uint32_t>> bad = {{}, {3, 2, 1, 2, 3}, {0, 0}, {1, 1}, {1, 1, 5, 6}, {70000, 1, 0}};
    // Each row is read as width, height, then pixels. {3, 2, 1, 2, 3} promises six pixels and
    // brings three, {1, 1} brings none, {1, 1, 5, 6} brings one too many, and {} has not even a
    // size.
    for (const std::vector<uint32_t>& words : bad) {
        SCOPED_TRACE(words.size());
        const int f = memfd_create("bad", MFD_CLOEXEC);
        ASSERT_GE(f, 0);
        ASSERT_EQ(write(f, words.data(), words.size() * 4), static_cast<ssize_t>(words.size() * 4));
        // Writing leaves the offset at the end. A reader that starts from there would find nothing
        // and refuse every row for being empty, whatever its words were.
        lseek(f, 0, SEEK_SET);
        EXPECT_FALSE(lock::ReadDesktopPicture(f, error));
    }
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    // With the writing end closed, a read on the empty pipe reports its end at once; left open, it
    // would block the test.
    close(pipeFds[1]);
    EXPECT_FALSE(lock::ReadDesktopPicture(pipeFds[0], error));
}

class ClaimHandoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "korvane-handover-XXXXXX").string();
        // mkdtemp replaces the Xs in place, so it needs the string's own writable buffer.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        folder_ = tmpl + "/claims";
    }
    // folder_ is one level below the temporary folder, so its parent is what has to go.
    void TearDown() override { std::filesystem::remove_all(std::filesystem::path(folder_).parent_path()); }
    std::string folder_;
};

TEST_F(ClaimHandoverTest, AHandedClaimIsStillHeldAndAnsweredOnTheOtherSide) {
    lock::DisplayClaim claim = lock::DisplayClaim::Take(folder_, "x11 :42.0");
    ASSERT_EQ(claim.outcome(), lock::DisplayClaim::Outcome::Held);
    lock::DisplayClaim::Handed handed;
    ASSERT_TRUE(claim.HandOver(handed));
    // Both flags must be clear, because an exec closes what is marked close-on-exec and the locker
    // would get dead numbers.
    EXPECT_EQ(fcntl(handed.lock, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(fcntl(handed.listen, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_FALSE(claim.HandOver(handed)) << "handed once";
    // Assigning an empty claim drops the old one. After HandOver that must not remove the socket,
    // or the next saver could not ask.
    claim = lock::DisplayClaim();  // the old holder lets nothing go
    EXPECT_TRUE(std::filesystem::exists(handed.socketPath));

    // There is no exec here: the descriptor numbers simply stay valid in the same process, as they
    // would across one.
    lock::DisplayClaim adopted = lock::DisplayClaim::Adopt(handed);
    ASSERT_EQ(adopted.outcome(), lock::DisplayClaim::Outcome::Held);
    EXPECT_NE(fcntl(adopted.fd(), F_GETFD) & FD_CLOEXEC, 0) << "no saver process inherits it";
    // A second saver asks and is told the display is covered; the adopted claim answers it.
    bool done = false;
    // Take needs the holder's answer, and the holder is this test, so the question comes from a
    // second thread while this one goes on answering.
    std::thread asker([&] {
        lock::DisplayClaim second = lock::DisplayClaim::Take(folder_, "x11 :42.0", 2000);
        EXPECT_EQ(second.outcome(), lock::DisplayClaim::Outcome::Covered);
        // The release store pairs with the acquire load in the loop, which lets a plain bool be
        // shared between the threads.
        __atomic_store_n(&done, true, __ATOMIC_RELEASE);
    });
    while (!__atomic_load_n(&done, __ATOMIC_ACQUIRE)) {
        // Answer is called whether or not anyone has asked yet, so it must return when there is
        // nothing to do; otherwise the loop would never see done.
        adopted.Answer();
        usleep(1000);
    }
    asker.join();
    // Dropping this claim does remove the socket, unlike the one handed over above: the duty to
    // clean up moved with the descriptors.
    adopted = lock::DisplayClaim();
    EXPECT_FALSE(std::filesystem::exists(handed.socketPath)) << "the adopted claim releases as its own";
}

TEST_F(ClaimHandoverTest, DescriptorsThatAreNoClaimGiveNone) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const int file = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    const lock::DisplayClaim::Handed cases[] = {
        {-1, -1, "k", "s"},
        {pair[0], pair[1], "k", "s"},  // no lock file, no listening socket
    };
    for (const auto& h : cases) {
        lock::DisplayClaim c = lock::DisplayClaim::Adopt(h);
        EXPECT_EQ(c.outcome(), lock::DisplayClaim::Outcome::Unheld);
        EXPECT_EQ(c.fd(), -1);
        EXPECT_FALSE(c.note().empty());
    }
    // Adopt owns what it is given even when it refuses it, so the caller must not close the pair
    // again; the numbers might by then belong to other files.
    EXPECT_EQ(fcntl(pair[0], F_GETFD), -1) << "what is no claim is closed";
    close(file);
}

}  // namespace
