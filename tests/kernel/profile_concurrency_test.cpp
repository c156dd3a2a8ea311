// Several processes on one profile file: writers of different keys lose nothing, and a reader
// never sees a file that is half written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/kernel.h"
#include "tests/kernel/temp_profile.h"

using namespace win;

namespace {

using ProfileConcurrency = TempProfile;

// Blocks until the parent closes the pipe's write end, so that every child starts at once.
void WaitForStart(int fd) {
    char c;
    while (read(fd, &c, 1) < 0 && errno == EINTR) {
    }
}

int ExitCodeOf(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST_F(ProfileConcurrency, WritersOfDifferentKeysLoseNothing) {
    PutFile("control.ini", "; shared\n[Screen Saver.Korvane]\nintroType=-1\n");
    constexpr int kWriters = 4, kKeys = 40;
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(start[1]);
            WaitForStart(start[0]);
            int failures = 0;
            for (int k = 0; k < kKeys; ++k) {
                const std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
                // Half of them in a section the others write too, half in a section of their own.
                const std::string section = k % 2 ? "Shared" : "Own" + std::to_string(w);
                failures += WritePrivateProfileString(section.c_str(), key.c_str(), key.c_str(), "control.ini") ? 0 : 1;
            }
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    for (pid_t pid : children) EXPECT_EQ(ExitCodeOf(pid), 0);

    for (int w = 0; w < kWriters; ++w) {
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
            const std::string section = k % 2 ? "Shared" : "Own" + std::to_string(w);
            char buf[32];
            GetPrivateProfileString(section.c_str(), key.c_str(), "", buf, sizeof buf, "control.ini");
            EXPECT_EQ(std::string(buf), key);
        }
    }
    EXPECT_EQ(static_cast<int16_t>(GetPrivateProfileInt("Screen Saver.Korvane", "introType", 0, "control.ini")), -1);
    EXPECT_EQ(FileText("control.ini").rfind("; shared\n", 0), 0u);
}

TEST_F(ProfileConcurrency, ReaderNeverSeesAHalfFile) {
    // Large enough that a rewrite in place would be seen part-way by some read.
    std::string big = "[S]\ngen=0\n";
    for (int i = 0; i < 4000; ++i) big += "filler" + std::to_string(i) + "=" + std::string(40, 'f') + "\n";
    big += "end=1\n";
    PutFile("control.ini", big);

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        close(ready[0]);
        for (unsigned gen = 1;; ++gen) {
            if (!WritePrivateProfileString("S", "gen", std::to_string(gen).c_str(), "control.ini")) _exit(1);
            if (gen == 1) {
                const char c = 1;
                if (write(ready[1], &c, 1) != 1) _exit(1);
            }
        }
    }
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);

    int complete = 0;
    for (int i = 0; i < 300; ++i)
        complete += GetPrivateProfileInt("S", "end", 0, "control.ini") == 1 ? 1 : 0;
    const UINT gen = GetPrivateProfileInt("S", "gen", 0, "control.ini");
    kill(writer, SIGKILL);
    ExitCodeOf(writer);
    close(ready[0]);
    EXPECT_EQ(complete, 300);
    EXPECT_GT(gen, 0u);  // the writer really was rewriting the file meanwhile
}

}  // namespace
