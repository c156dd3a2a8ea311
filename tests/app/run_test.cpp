// The start-up code's run: making the back end from the options (and refusing bad files before
// anything is drawn), then whole headless runs with ticks and recorded frames.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/run.h"
#include "platform/png/png_io.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using win::backend::Picture;
using win::backend::Surface;

// Drives the start-up path from option texts to an exit code, mostly inside the test process and,
// for two tests, by starting the built program through the shell. Options are parsed and applied
// first, then MakeBackend either refuses them with a text and code 2 or hands back a back end,
// which Run takes over and drives to its end. Every test works in a temporary folder of its own,
// which holds its profile, scripts and recordings, and the number of recorded frames shows how
// many ticks a run had.
class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so the template has to be a writable array and
        // not a pointer to a literal.
        char dir[] = "/tmp/korvane-run-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    std::string WritePicture(const std::string& name, int w, int h, uint32_t colour) {
        std::vector<uint32_t> px(static_cast<size_t>(w) * h, colour);
        std::string error;
        EXPECT_TRUE(win::backend::WritePng(Path(name), Surface{w, h, w, px.data()}, error)) << error;
        return Path(name);
    }

    // Parses and applies the options, with the profile kept in the test's own folder.
    // A headless run (asked for by name: without a display and without --ticks or --script
    // nothing else would choose it).
    Options Parse(std::vector<std::string> args) {
        args.insert(args.begin(), "--backend=headless");
        args.push_back("--profile-dir=" + Path("profile"));
        ParseOutcome r = ParseOptions(args, false);
        EXPECT_TRUE(r.run) << r.err;
        ApplySettings(r.options);
        return r.options;
    }

    // Runs the program itself with DISPLAY unset; returns its exit code.
    int Program(const std::string& args, std::string* out = nullptr, std::string* err = nullptr) {
        // The folder and the program's path are quoted for the shell, but args goes in bare, so
        // that one string can carry several options. Whatever is passed there must therefore
        // survive the shell's word splitting. Both output streams go to files because system()
        // hands back only a status.
        std::string cmd = "env -u DISPLAY XDG_RUNTIME_DIR='" + dir_ + "' '" KORVANE_BINARY "' " + args + " >'" + Path("stdout") + "' 2>'" +
                          Path("stderr") + "'";
        int status = std::system(cmd.c_str());
        auto slurp = [](const std::string& p) {
            std::ifstream in(p);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        if (out) *out = slurp(Path("stdout"));
        if (err) *err = slurp(Path("stderr"));
        // system() returns a wait status, not the exit code itself. A program killed by a signal
        // has no exit code and gives -1, which no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Makes the back end for `o` and runs the program on it to its end; -1 when there is none.
    int RunToEnd(const Options& o) {
        std::string error;
        int code = 0;
        auto backend = MakeBackend(o, error, code);
        // ASSERT_NE cannot stand in a function that returns a value, so a missing back end is only
        // noted here and the next line has to guard against it.
        EXPECT_NE(backend, nullptr) << error;
        return backend ? app::Run(o, std::move(backend), false) : -1;
    }

    size_t Frames(const std::string& dir) {
        // A folder that was never created counts as no frames; directory_iterator would throw on
        // it.
        if (!fs::exists(dir)) return 0;
        // Counts every entry of the folder whatever its name, so a test using this must put
        // nothing but frames there.
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }

    std::string dir_;
};

TEST_F(RunTest, UnusableDesktopFilesAreRefusedWithTwo) {
    std::ofstream(Path("text.png")) << "no picture here";
    std::string good = WritePicture("good.png", 20, 20, 0x336699);
    {
        // The block closes both streams before the table is run, so that the shortened file is
        // fully on disk. Half of the bytes still hold the PNG signature, which is why this file is
        // reported as damaged and not, like text.png, as no PNG at all.
        std::ifstream in(good, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(Path("cut.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    const struct {
        std::string file;
        std::string error;
    } cases[] = {
        {Path("missing.png"), "cannot open " + Path("missing.png") + ": No such file or directory"},
        {Path("text.png"), Path("text.png") + " is not a PNG file"},
        {Path("cut.png"), Path("cut.png") + " is truncated or damaged: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        int code = 0;
        EXPECT_EQ(MakeBackend(Parse({"--desktop=" + c.file, "--ticks=1", "/s"}), error, code), nullptr);
        EXPECT_EQ(code, 2);
        // rfind with position 0 can match only at the start, so this is a prefix test. The entry
        // for the cut file stops at its colon and leaves the rest of the message open.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST_F(RunTest, BadScriptsAndRecordFoldersAreRefusedWithTwo) {
    // The first line is valid and the second is not, so the 2 in the expected message shows that
    // lines are counted from one.
    std::ofstream(Path("script.txt")) << "10 move 1 1\n20 wobble\n";
    std::ofstream(Path("plainfile")) << "x";
    const struct {
        std::string option;
        std::string error;
    } cases[] = {
        {"--script=" + Path("script.txt"), Path("script.txt") + ":2: unknown event 'wobble'"},
        {"--script=" + Path("none.txt"), "cannot open script " + Path("none.txt")},
        {"--record=" + Path("plainfile"), "--record: " + Path("plainfile") + " is not a folder"},
        {"--record=" + Path("a/b"), "--record: cannot create " + Path("a/b") + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        std::string error;
        int code = 0;
        // The folder a/b fails because its parent a does not exist: a missing record folder is
        // created one level deep, not with its parents.
        EXPECT_EQ(MakeBackend(Parse({c.option, "--ticks=1", "/s"}), error, code), nullptr);
        EXPECT_EQ(code, 2);
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(RunTest, TheHeadlessScreenTakesTheSizeOrThePicturesSize) {
    std::string pic = WritePicture("d.png", 30, 20, 0xABCDEF);
    std::string error;
    int code = 0;

    auto own = MakeBackend(Parse({"--desktop=" + pic}), error, code);
    ASSERT_NE(own, nullptr) << error;
    EXPECT_EQ(own->Screen().width, 30);
    EXPECT_EQ(own->Screen().height, 20);
    // The last pixel of the last row, at index 29 of row 19, shows that the 30x20 picture reaches
    // its far corner.
    EXPECT_EQ(own->Screen().row(19)[29], 0xABCDEFu);

    auto sized = MakeBackend(Parse({"--desktop=" + pic, "--size=40x25"}), error, code);
    ASSERT_NE(sized, nullptr) << error;
    EXPECT_EQ(sized->Screen().width, 40);
    EXPECT_EQ(sized->Screen().height, 25);
    EXPECT_EQ(sized->Screen().row(0)[0], 0xABCDEFu);
    // The picture covers columns 0 to 29 and rows 0 to 19 of the 40x25 screen. This pixel lies
    // outside both ranges and stays 0, so the picture is neither stretched nor repeated.
    EXPECT_EQ(sized->Screen().row(24)[39], 0u);

    auto builtin = MakeBackend(Parse({"--size=64x48"}), error, code);
    ASSERT_NE(builtin, nullptr) << error;
    EXPECT_EQ(builtin->Screen().width, 64);
    // Two differing pixels are enough to show that the screen was not left in one plain colour.
    EXPECT_NE(builtin->Screen().row(10)[10], builtin->Screen().row(40)[60]) << "the built-in picture";
}

TEST_F(RunTest, AScriptIsQueuedOnTheHeadlessBackEnd) {
    std::ofstream(Path("s.txt")) << "100 move 3 4\n200 terminate\n";
    std::string error;
    int code = 0;
    auto backend = MakeBackend(Parse({"--script=" + Path("s.txt")}), error, code);
    ASSERT_NE(backend, nullptr) << error;
    win::backend::Event ev;
    ASSERT_TRUE(backend->Wait(ev, win::backend::kNoDeadline));
    EXPECT_EQ(ev.type, win::backend::EventType::PointerMove);
    ASSERT_TRUE(backend->Wait(ev, win::backend::kNoDeadline));
    EXPECT_EQ(ev.type, win::backend::EventType::Terminate);
    // The clock stands at the time of the event last handed out, so waiting without a deadline
    // moves it along the script.
    EXPECT_EQ(backend->Now(), 200u);
}

TEST_F(RunTest, TicksEndTheSaverWithZeroAndEveryTickIsRecorded) {
    Options o = Parse({"--ticks=3", "--record=" + Path("frames"), "--size=80x60", "/s"});
    std::string error;
    int code = 0;
    auto backend = MakeBackend(o, error, code);
    ASSERT_NE(backend, nullptr) << error;
    EXPECT_EQ(app::Run(o, std::move(backend), false), 0);
    EXPECT_EQ(Frames(Path("frames")), 3u);
    Picture frame;
    // Frame numbers start at one and have five digits, so the third tick is in frame-00003.png and
    // a fourth file would mean a tick too many.
    ASSERT_TRUE(win::backend::ReadPng(Path("frames/frame-00003.png"), frame, error)) << error;
    EXPECT_EQ(frame.width, 80);
    EXPECT_EQ(frame.height, 60);
    EXPECT_FALSE(fs::exists(Path("frames/frame-00004.png")));
}

TEST_F(RunTest, AFrameThatCannotBeWrittenEndsTheRunWithOneButNotTheSaverUnderALocker) {
    // Under a locker the run goes on to its own end (here the tick count) and ends as it would
    // have: a saver process that ended for its recording would only be started again.
    for (const bool underLocker : {false, true}) {
        SCOPED_TRACE(underLocker);
        // The second pass needs a fresh folder, since the first one has left its frame-00001.png
        // behind.
        fs::remove_all(Path("frames"));
        // A folder under the frame's own name makes the write fail even for root, whom file
        // permissions would not stop. The back end is still made, because the record folder itself
        // is usable.
        fs::create_directories(Path("frames/frame-00002.png"));  // a folder where the second frame goes
        Options o = Parse({"--ticks=5", "--record=" + Path("frames"), "--size=16x16", "/s"});
        std::string error;
        int code = 0;
        auto backend = MakeBackend(o, error, code);
        ASSERT_NE(backend, nullptr) << error;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(app::Run(o, std::move(backend), false, underLocker), underLocker ? 0 : 1);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind("korvane-bitmap6: cannot write " + Path("frames/frame-00002.png"), 0), 0u) << err;
        // With a locker, ticks three to five still come after the failed write. A single line
        // break shows that they neither try again nor repeat the message.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "said once";
        EXPECT_FALSE(fs::exists(Path("frames/frame-00003.png"))) << "recording stops";
    }
}

TEST_F(RunTest, ATenMinuteSaverRunEndsOnTheVirtualClock) {
    // 2400 ticks of 250 ms; each one recorded, which proves they all came.
    Options o = Parse({"--ticks=2400", "--size=32x24", "--record=" + Path("frames"), "/s"});
    std::string error;
    int code = 0;
    auto backend = MakeBackend(o, error, code);
    ASSERT_NE(backend, nullptr) << error;
    EXPECT_EQ(app::Run(o, std::move(backend), false), 0);
    // 2400 ticks of 250 ms are 600000 ms, the ten minutes of the test's name.
    EXPECT_EQ(Frames(Path("frames")), 2400u);
}

TEST_F(RunTest, ScriptedInputWakesTheSaver) {
    std::ofstream(Path("s.txt")) << "1100 key a\n";
    // No tick count is given, so the key has to end the run.
    Options o = Parse({"--script=" + Path("s.txt"), "--record=" + Path("frames"), "--size=64x48", "/s"});
    std::string error;
    int code = 0;
    auto backend = MakeBackend(o, error, code);
    ASSERT_NE(backend, nullptr) << error;
    EXPECT_EQ(app::Run(o, std::move(backend), false), 0);
    // Four ticks of 250 ms came before the key.
    EXPECT_EQ(Frames(Path("frames")), 4u);
}

TEST_F(RunTest, AScriptedSaverRunEndsFiveSecondsAfterItsLastEvent) {
    // Ticks every 250 ms; the last event at 1000 ms, so the run ends at 6000 ms, before that tick.
    std::ofstream(Path("s.txt")) << "1000 expose 0 0 1 1\n";
    EXPECT_EQ(RunToEnd(Parse({"--script=" + Path("s.txt"), "--record=" + Path("frames"), "--size=16x12", "/s"})), 0);
    // Ticks at 250, 500 and so on up to 5750 ms make 23 frames; the one due at 6000 ms would be
    // the 24th. The expose event itself does not wake the saver.
    EXPECT_EQ(Frames(Path("frames")), 23u);
}

TEST_F(RunTest, AProtectedSaverLeftAtItsPromptStillEnds) {
    fs::create_directories(Path("profile"));
    std::ofstream(Path("profile/control.ini")) << "[Screen Saver.Korvane Dur6]\nPWProtected=1\n\n[ScreenSaver]\nPassword=GEHEIH\n";
    // The key at 1100 ms opens the prompt and the text follows at 1600 ms, but no Return comes, so
    // the prompt is never answered. The run must end by itself all the same.
    std::ofstream(Path("s.txt")) << "1100 key shift\n+500 text geh\n";
    EXPECT_EQ(RunToEnd(Parse({"--script=" + Path("s.txt"), "--size=320x240", "/s"})), 0);
}

TEST_F(RunTest, ARecordingThatMayNotFitIsRefusedBeforeAnyFrame) {
    // 10^11 ms of script: at 250 ms a tick (10^11 + 5000) / 250 + 1 frames, at Speed=1000 a quarter.
    std::ofstream(Path("long.txt")) << "100000000000 expose 0 0 1 1\n";
    const std::string script = "--script=" + Path("long.txt");
    const struct {
        std::vector<std::string> args;
        const char* speed;  // in the profile; nullptr for none
        const char* refusal;  // how the line begins; nullptr when the run may start
    } cases[] = {
        {{"--ticks=4294967295", "/s"}, nullptr, "--record: 4294967295 frames of 640x480 may need "},
        {{script, "/s"}, nullptr, "--record: 400000021 frames of 640x480 may need "},
        {{script, "/s"}, "1000", "--record: 100000006 frames of 640x480 may need "},
        {{script, "--ticks=2", "/s"}, nullptr, nullptr},  // the tick count ends it first
        {{"--ticks=4294967295", "/c"}, nullptr, nullptr},   // a configure dialog records nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Each case starts without a profile; otherwise the Speed=1000 of the third would still
        // hold for the fourth.
        fs::remove_all(Path("profile"));
        if (c.speed) {
            fs::create_directories(Path("profile"));
            std::ofstream(Path("profile/control.ini")) << "[Screen Saver.Korvane Dur6]\nSpeed=" << c.speed << "\n";
        }
        std::vector<std::string> args = c.args;
        args.push_back("--record=" + Path("frames"));
        // The start-up reads the settings once and hands the tick interval over.
        module::Settings settings;
        std::string error;
        ASSERT_TRUE(module::ReadSettings(1, settings, error)) << error;
        int code = 0;
        // The interval sets the number of frames: (100000000000 + 5000) / 250 + 1 is 400000021,
        // and with 1000 as the divisor it is 100000006.
        auto backend = MakeBackend(Parse(args), error, code, false, settings.speed);
        if (!c.refusal) {
            EXPECT_NE(backend, nullptr) << error;
            // Making the back end is the whole check here. The run is not started, so no frame is
            // written.
            continue;
        }
        EXPECT_EQ(backend, nullptr);
        EXPECT_EQ(code, 2);
        // Only the beginning is compared, since the message goes on with the free space of the
        // disk the test happens to run on.
        EXPECT_EQ(error.rfind(c.refusal, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(Frames(Path("frames")), 0u);
    }
}

TEST_F(RunTest, ASecondSaverEndsAtOnceWithZero) {
    Options o = Parse({"--record=" + Path("frames"), "--ticks=5", "/s"});
    std::string error;
    int code = 0;
    auto backend = MakeBackend(o, error, code);
    ASSERT_NE(backend, nullptr) << error;
    // The third argument says that another saver is already there. Run then returns 0 before the
    // first tick, although five were asked for.
    EXPECT_EQ(app::Run(o, std::move(backend), true), 0);
    EXPECT_EQ(Frames(Path("frames")), 0u);
}

TEST_F(RunTest, AConfigureRunWithNothingLeftToHappenEndsWithOne) {
    for (const char* line : {"/c", ""}) {
        SCOPED_TRACE(line);
        Options o = Parse({line});
        std::string error;
        int code = 0;
        auto backend = MakeBackend(o, error, code);
        ASSERT_NE(backend, nullptr) << error;
        // With neither ticks nor a script no event can ever arrive, so the run has to give up with
        // 1 and not wait for one.
        EXPECT_EQ(app::Run(o, std::move(backend), false), 1);
    }
}

TEST_F(RunTest, TheProgramAnswersHelpVersionAndBadInput) {
    std::string out, err;
    EXPECT_EQ(Program("--version", &out, &err), 0);
    EXPECT_EQ(out, "korvane-bitmap6 1.0.0\n");
    EXPECT_EQ(err, "");
    // The help is given even though /s asks for the saver.
    EXPECT_EQ(Program("/s --help", &out, &err), 0);
    EXPECT_EQ(out.rfind("usage: korvane-bitmap6", 0), 0u);

    const std::string frames = Path("frames");
    const std::string bad[] = {"--bogus /s", "--size=0x0 /s", "--desktop=" + Path("missing.png") + " /s",
                               "--ticks=x /s", "--seed=-1 /s", "--backend=x11 /s"};
    for (const std::string& args : bad) {
        SCOPED_TRACE(args);
        // A valid recording of three ticks stands before each bad option, so a run that started in
        // spite of it would leave frames to be counted.
        EXPECT_EQ(Program("--record=" + frames + " --ticks=3 " + args, &out, &err), 2);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err.rfind("korvane-bitmap6: ", 0), 0u) << err;
        EXPECT_EQ(Frames(frames), 0u) << "nothing is drawn";
    }
}

TEST_F(RunTest, TheProgramRunsHeadlessWithoutADisplay) {
    std::string out, err;
    // No back end is named here, unlike in Parse: with DISPLAY unset, the tick count alone makes
    // the program run headless.
    EXPECT_EQ(Program("--ticks=2 --seed=5 --record=" + Path("frames") + " --profile-dir=" + Path("profile") + " /s",
                      &out, &err),
              0)
        << err;
    EXPECT_EQ(Frames(Path("frames")), 2u);
}

}  // namespace
}  // namespace app
