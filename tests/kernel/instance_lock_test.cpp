// The previous-instance lock: one holder per user, held for the process's life, taken over once
// its holder is gone, and never followed through a planted link.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/port.h"
#include "tests/kernel/temp_profile.h"

using namespace win;

namespace {

// Runs the instance lock against a real second process, since a process never counts its own lock
// as another instance. Each test gets a runtime folder under its temporary root, and the variable
// naming it is set before the first lock call. The tests with a second holder fork a child that
// takes the lock, reports over one pipe and waits on another.
class InstanceLock : public TempProfile {
protected:
    void SetUp() override {
        TempProfile::SetUp();
        runtime_ = root_ + "/run";
        std::filesystem::create_directories(runtime_);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    std::string runtime_;
};

struct Holder {
    pid_t pid = -1;
    int release = -1;  // closing it lets the holder exit
};

// A child process that takes the lock, reports back, and holds it until released.
Holder StartHolder() {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        // Without this the child would keep a write end of its own, and the read below would never
        // see the end of the pipe.
        close(release[1]);
        const char held = port::AnotherInstanceRunning() ? 0 : 1;
        if (write(ready[1], &held, 1) != 1) _exit(2);
        char c;
        while (read(release[0], &c, 1) < 0 && errno == EINTR) {
        }
        // Leaves at once, so the forked copy of the test program runs no exit handlers.
        _exit(0);
    }
    // With the parent's write end closed, a child that dies early gives end of file here instead
    // of a hang.
    close(ready[1]);
    close(release[0]);
    char held = 0;
    const bool ok = read(ready[0], &held, 1) == 1 && held == 1;
    close(ready[0]);
    return ok ? Holder{pid, release[1]} : Holder{};
}

// Waits until the child is really gone, so its lock is free when the caller checks next.
void StopHolder(Holder& h) {
    close(h.release);
    int status = 0;
    while (waitpid(h.pid, &status, 0) < 0 && errno == EINTR) {
    }
}

TEST_F(InstanceLock, FirstProcessHoldsTheLockForItsLife) {
    EXPECT_FALSE(port::AnotherInstanceRunning());
    EXPECT_FALSE(port::AnotherInstanceRunning());  // asking again does not find itself
    EXPECT_EQ(ModeOf(runtime_ + "/korvane-scrnsave.lock"), 0600u);
}

TEST_F(InstanceLock, AnotherHolderIsSeenUntilItEnds) {
    Holder holder = StartHolder();
    ASSERT_GT(holder.pid, 0);
    EXPECT_TRUE(port::AnotherInstanceRunning());
    EXPECT_TRUE(port::AnotherInstanceRunning());
    StopHolder(holder);
    EXPECT_FALSE(port::AnotherInstanceRunning());
}

TEST_F(InstanceLock, WithoutRuntimeFolderTheLockIsInTheProfileFolder) {
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_FALSE(port::AnotherInstanceRunning());
    EXPECT_TRUE(Exists(PathOf("korvane-scrnsave.lock")));
    EXPECT_EQ(ModeOf(dir_), 0700u);
}

TEST_F(InstanceLock, PlantedLinkIsNotFollowed) {
    const std::string target = root_ + "/victim";
    ASSERT_EQ(symlink(target.c_str(), (runtime_ + "/korvane-scrnsave.lock").c_str()), 0);
    // The link's target does not exist, so following it would create the file; refusing it still
    // counts as no other instance.
    EXPECT_FALSE(port::AnotherInstanceRunning());
    EXPECT_FALSE(Exists(target));
    EXPECT_TRUE(std::filesystem::is_symlink(runtime_ + "/korvane-scrnsave.lock"));
}

TEST_F(InstanceLock, WithoutALockNameNoFileIsMade) {
    port::SetProgramNames({.profileFolder = "korvane", .profileDirVariable = "", .lockFile = ""});
    EXPECT_FALSE(port::AnotherInstanceRunning());
    EXPECT_TRUE(std::filesystem::is_empty(runtime_));
}

}  // namespace
