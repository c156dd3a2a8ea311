// A signal ends the run the way a close or a cancel does. The headless `terminate` line is the
// same event a signal gives: the saver closes with 0 even with its password prompt open; the
// configure dialog is cancelled with everything above it, writing nothing, and the run ends with 1.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/run.h"
#include "app/terminate.h"
#include "platform/kernel/signals.h"

namespace app {
namespace {

namespace fs = std::filesystem;

class TerminateTest : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/korvane-terminate-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        fs::create_directories(Path("profile"));
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    std::string Profile() const {
        std::ifstream in(Path("profile/control.ini"));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Runs the program headless with `script` as its input; returns the exit code.
    int RunWith(const std::string& script, std::vector<std::string> args) {
        std::ofstream(Path("script.txt")) << script;
        args.insert(args.begin(), {"--script=" + Path("script.txt"), "--profile-dir=" + Path("profile"),
                                   "--size=640x480", "--record=" + Path("frames")});
        ParseOutcome r = ParseOptions(args, false);
        EXPECT_TRUE(r.run) << r.err;
        ApplySettings(r.options);
        std::string error;
        int code = 0;
        auto backend = MakeBackend(r.options, error, code);
        EXPECT_NE(backend, nullptr) << error;
        return app::Run(r.options, std::move(backend), false);
    }

    size_t Frames() const {
        if (!fs::exists(Path("frames"))) return 0;
        return static_cast<size_t>(std::distance(fs::directory_iterator(Path("frames")), fs::directory_iterator()));
    }

    std::string dir_;
};

// After the terminate line the script goes on as a user would: if any dialog were left open, the
// keys would answer it with OK and the profile would show it.
constexpr const char* kLaterKeys = "60000 key Return\n+100 key Return\n+100 key Return\n";

TEST_F(TerminateTest, ConfigureDialogsAreCancelledWithoutWriting) {
    const struct {
        const char* name;
        const char* steps;  // what is open when the run is told to end
    } cases[] = {
        {"configure dialog alone, interval typed", "100 text 75\n"},
        {"change-password dialog above it", "100 text 75\n+100 key k alt\n+100 key s alt\n+100 text geheim\n"},
        {"About box above it", "100 key i alt\n"},
        {"another program has the focus", "100 text 75\n+100 key k alt\n+100 key s alt\n+100 deactivate\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Path("profile/control.ini"));
        std::string script = std::string(c.steps) + "2000 terminate\n" + kLaterKeys;
        EXPECT_EQ(RunWith(script, {"/c"}), 1);
        const std::string ini = Profile();
        EXPECT_EQ(ini.find("Speed"), std::string::npos) << ini;
        EXPECT_EQ(ini.find("PWProtected"), std::string::npos) << ini;
        EXPECT_EQ(ini.find("Password"), std::string::npos) << ini;
    }
}

TEST_F(TerminateTest, TheSaverClosesWithZeroEvenWithItsPromptOpen) {
    std::ofstream(Path("profile/control.ini")) << "[Screen Saver.Korvane Dur6]\nPWProtected=1\n";
    // The prompt opens at 1100 ms; the saver stops at 2100 ms, after eight ticks of 250 ms.
    EXPECT_EQ(RunWith("1100 key shift\n2100 terminate\n60000 text falsch\n+100 key Return\n", {"/s"}), 0);
    EXPECT_EQ(Frames(), 8u);
}

// It raises a real signal at the process: a process of its own.
using TerminateOwnProcess = TerminateTest;

TEST_F(TerminateOwnProcess, ARealSignalStopsAHeadlessSaver) {
    // The handler only writes to the pipe; the next wait of the loop sees it.
    win::backend::signals::Install();
    std::ofstream(Path("script.txt")) << "";
    ParseOutcome r = ParseOptions({"--record=" + Path("frames"), "--size=32x24", "--ticks=1000", "/s"}, false);
    ASSERT_TRUE(r.run);
    ApplySettings(r.options);
    std::string error;
    int code = 0;
    auto backend = MakeBackend(r.options, error, code);
    ASSERT_NE(backend, nullptr);
    raise(SIGTERM);
    EXPECT_EQ(app::Run(r.options, std::move(backend), false), 0);
    win::backend::signals::Remove();
    EXPECT_LT(Frames(), 1000u) << "the run did not wait for its last tick";
    EXPECT_TRUE(win::backend::signals::Received());
}

}  // namespace
}  // namespace app
