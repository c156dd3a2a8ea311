// The start-up code's options: what is taken out, what is refused, and what the rest becomes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "app/options.h"

namespace app {
namespace {

using Args = std::vector<std::string>;

// Options are taken out wherever they stand and the remaining words are joined. The first "--" is
// dropped and ends option parsing, so "--ticks=3" behind it stays as text, and a second "--" is
// kept as an ordinary word.
TEST(Options, CommandLineIsTheRestJoinedWithSingleBlanks) {
    const struct {
        Args args;
        const char* commandLine;
    } cases[] = {
        {{}, ""},
        {{"/s"}, "/s"},
        {{"--seed=3", "/s"}, "/s"},
        {{"/s", "--seed=3"}, "/s"},
        {{"a", "--ticks=2", "b", "--size=10x10", "c"}, "a b c"},
        {{"/c", ""}, "/c "},  // an empty word still counts, so the text is no longer a switch
        {{"-s"}, "-s"},
        {{"-"}, "-"},
        {{"--", "--ticks=3", "/s"}, "--ticks=3 /s"},
        {{"/s", "--", "--"}, "/s --"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // With a display: a headless "/s" would need an end (--ticks or --script).
        ParseOutcome r = ParseOptions(c.args, true);
        // A refused parse leaves no command line worth comparing, so the case stops here and shows
        // the refusal text.
        ASSERT_TRUE(r.run) << r.err;
        EXPECT_EQ(r.options.commandLine, c.commandLine);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "");
    }
}

// The values differ from the defaults where there are any (800x600 against 640x480), so an option
// that was parsed but not stored would show up. The display is reported as present, which also
// proves that --backend=headless overrules it. The capital X in the size is accepted as well.
TEST(Options, ValuesAreStored) {
    ParseOutcome r = ParseOptions({"--backend=headless", "--size=800X600", "--desktop=d.png", "--ticks=7",
                                   "--record=out", "--seed=0", "--profile-dir=p", "--script=s.txt", "/s"},
                                  true);
    ASSERT_TRUE(r.run) << r.err;
    const Options& o = r.options;
    EXPECT_EQ(o.backend, BackendKind::Headless);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_TRUE(o.sizeGiven);
    EXPECT_EQ(o.desktop, "d.png");
    EXPECT_EQ(o.ticks, 7u);
    EXPECT_EQ(o.record, "out");
    // The seed is optional, and an empty optional does not equal 0u. This check therefore tells a
    // given seed of zero from no seed at all.
    EXPECT_EQ(o.seed, 0u);
    EXPECT_EQ(o.profileDir, "p");
    EXPECT_EQ(o.script, "s.txt");
}

TEST(Options, TheLocksOwnOptionsAreStored) {
    ParseOutcome r = ParseOptions({"--unlock=account", "--ready-fd=7", "--daemonize", "/s"}, true);
    ASSERT_TRUE(r.run) << r.err;
    EXPECT_EQ(r.options.unlock, Unlock::Account);
    EXPECT_EQ(r.options.readyFd, 7);
    EXPECT_TRUE(r.options.daemonize);
    EXPECT_EQ(r.options.commandLine, "/s");
    ParseOutcome plain = ParseOptions({"--unlock=shared", "/s"}, true);
    EXPECT_EQ(plain.options.unlock, Unlock::Shared);
    EXPECT_FALSE(plain.options.readyFd.has_value());
    EXPECT_FALSE(plain.options.daemonize);
    EXPECT_FALSE(ParseOptions({"/s"}, true).options.unlock.has_value()) << "the profile decides";
    EXPECT_TRUE(ParseOptions({"--unlock=account", "/c"}, true).run) << "configure mode has no lock to end";
}

TEST(Options, DefaultsDependOnTheDisplay) {
    ParseOutcome withDisplay = ParseOptions({"/s"}, true);
    EXPECT_EQ(withDisplay.options.backend, BackendKind::X11);
    ParseOutcome without = ParseOptions({"--script=s", "/c"}, false);
    ASSERT_TRUE(without.run) << without.err;
    EXPECT_EQ(without.options.backend, BackendKind::Headless);
    EXPECT_EQ(without.options.width, 640);
    EXPECT_EQ(without.options.height, 480);
    EXPECT_FALSE(without.options.sizeGiven);
    EXPECT_FALSE(without.options.ticks.has_value());
    EXPECT_FALSE(without.options.seed.has_value());
    EXPECT_EQ(ParseOptions({"--size=1x2", "--size=3x4"}, true).options.width, 3) << "the last one counts";
}

TEST(Options, SizesAndNumbersAtTheirLimits) {
    EXPECT_EQ(ParseOptions({"--size=16384x16384"}, true).options.height, 16384);
    EXPECT_EQ(ParseOptions({"--size=1x1"}, true).options.width, 1);
    EXPECT_EQ(ParseOptions({"--ticks=4294967295"}, false).options.ticks, 4294967295u);
    EXPECT_EQ(ParseOptions({"--seed=4294967295"}, true).options.seed, 4294967295u);
    EXPECT_EQ(ParseOptions({"--backend=x11"}, true).options.backend, BackendKind::X11);
}

TEST(Options, BadInputEndsWithTwoAndOneClearLine) {
    const struct {
        Args args;
        bool display;
        const char* err;
    } cases[] = {
        {{"--bogus"}, false, "korvane-bitmap6: unknown option --bogus\n"},
        {{"/s", "--bogus=1"}, false, "korvane-bitmap6: unknown option --bogus\n"},
        {{"--Size=1x1"}, false, "korvane-bitmap6: unknown option --Size\n"},
        {{"--size"}, false, "korvane-bitmap6: option --size needs a value (--size=...)\n"},
        {{"--help=yes"}, false, "korvane-bitmap6: option --help takes no value\n"},
        {{"--size=0x480"}, false, "korvane-bitmap6: --size: bad size '0x480' (WIDTHxHEIGHT, each 1 to 16384)\n"},
        {{"--size=640x0"}, false, nullptr},
        {{"--size=-640x480"}, false, nullptr},
        {{"--size=640x-480"}, false, nullptr},
        {{"--size=16385x10"}, false, nullptr},
        {{"--size=10x99999999999999999999999"}, false, nullptr},
        {{"--size=abc"}, false, nullptr},
        {{"--size=640x"}, false, nullptr},
        {{"--size=x480"}, false, nullptr},
        {{"--size=640x480x3"}, false, nullptr},
        {{"--size=+640x480"}, false, nullptr},
        {{"--size= 640x480"}, false, nullptr},
        {{"--size="}, false, nullptr},
        {{"--ticks=0"}, false, "korvane-bitmap6: --ticks: bad tick count '0' (1 to 4294967295)\n"},
        {{"--ticks=-1"}, false, nullptr},
        {{"--ticks=4294967296"}, false, nullptr},
        {{"--ticks=1e3"}, false, nullptr},
        {{"--ticks="}, false, nullptr},
        {{"--seed=x"}, false, "korvane-bitmap6: --seed: bad seed 'x' (0 to 4294967295)\n"},
        {{"--seed=4294967296"}, false, nullptr},
        {{"--seed=-0"}, false, nullptr},
        {{"--desktop="}, false, "korvane-bitmap6: --desktop: an empty file name\n"},
        {{"--record="}, false, nullptr},
        {{"--profile-dir="}, false, nullptr},
        {{"--backend=quartz"}, true, "korvane-bitmap6: --backend: unknown back end 'quartz' (wayland, x11 or headless)\n"},
        {{"--backend=wayland"}, true,
         "korvane-bitmap6: --backend=wayland: no compositor to connect to ($WAYLAND_DISPLAY is not set)\n"},
        {{"--backend=x11"}, false, "korvane-bitmap6: --backend=x11: no display to open ($DISPLAY is not set)\n"},
        {{"--script=s", "--backend=x11"}, true, "korvane-bitmap6: --script works only with --backend=headless\n"},
        {{"--unlock=pam"}, true, "korvane-bitmap6: --unlock: unknown way 'pam' (account or shared)\n"},
        {{"--unlock"}, true, "korvane-bitmap6: option --unlock needs a value (--unlock=...)\n"},
        {{"--ready-fd=-1"}, true, "korvane-bitmap6: --ready-fd: bad descriptor '-1' (0 to 2147483647)\n"},
        {{"--ready-fd=x"}, true, nullptr},
        {{"--daemonize=1"}, true, "korvane-bitmap6: option --daemonize takes no value\n"},
        // The account's password ends only a lock the locker holds on a real display.
        {{"--unlock=account", "--backend=headless", "--ticks=1", "/s"}, true,
         "korvane-bitmap6: --unlock=account works only for a lock on a real display (not headless, --record or --root)\n"},
        {{"--unlock=account", "--record=r", "/s"}, true,
         "korvane-bitmap6: --unlock=account works only for a lock on a real display (not headless, --record or --root)\n"},
        {{"--unlock=account", "--root", "/s"}, true,
         "korvane-bitmap6: --unlock=account works only for a lock on a real display (not headless, --record or --root)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ParseOutcome r = ParseOptions(c.args, c.display);
        EXPECT_FALSE(r.run);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        std::string firstLine = r.err.substr(0, r.err.find('\n') + 1);
        if (c.err) EXPECT_EQ(firstLine, c.err);
        else EXPECT_EQ(firstLine.rfind("korvane-bitmap6: --", 0), 0u) << r.err;
    }
}

// Without --backend: Wayland where a compositor is there and $DISPLAY is not forced, else X11
// where there is a display, else headless; --backend and a framework's window overrule it.
TEST(Options, DefaultBackendFollowsTheEnvironment) {
    // One row of the choice: the words, what the environment offers, and the back end that must
    // come out. frameworkVar stands for the window handed over by a framework, with nullptr for
    // none.
    struct Case {
        std::vector<std::string> args;
        bool display;
        WaylandSeen wayland;
        const char* frameworkVar;
        BackendKind expected;
    };
    // The two flagged values differ in the second flag alone. With forcedX the default goes to
    // X11, yet an explicit --backend=wayland still runs, so that flag steers the default and does
    // not forbid Wayland.
    const WaylandSeen none{}, forcedX{true, false}, preferred{true, true};
    const Case cases[] = {
        {{"--ticks=1", "/s"}, false, none, nullptr, BackendKind::Headless},
        {{"/s"}, true, none, nullptr, BackendKind::X11},
        {{"/s"}, true, preferred, nullptr, BackendKind::Wayland},
        {{"/s"}, false, preferred, nullptr, BackendKind::Wayland},
        {{"/s"}, true, forcedX, nullptr, BackendKind::X11},
        {{"--backend=wayland", "/s"}, true, forcedX, nullptr, BackendKind::Wayland},
        {{"--backend=headless", "/c"}, true, preferred, nullptr, BackendKind::Headless},
        {{"--root"}, true, preferred, nullptr, BackendKind::X11},
        {{"/s"}, true, preferred, "0x400001", BackendKind::X11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ParseOutcome r = ParseOptions(c.args, c.display, c.frameworkVar, c.wayland);
        ASSERT_TRUE(r.run) << r.err;
        EXPECT_EQ(r.options.backend, c.expected);
    }
    // --script does not pull the default over to headless. With a compositor preferred the default
    // is Wayland, so the script is refused although no --backend was given.
    ParseOutcome script = ParseOptions({"--script=s", "/s"}, false, nullptr, preferred);
    EXPECT_EQ(script.err, "korvane-bitmap6: --script works only with --backend=headless\n");
}

// A headless saver run needs something that ends it; a headless configure dialog without a
// script runs, but says that it closes at once unanswered (its exit status alone would not).
TEST(Options, AHeadlessRunNeedsSomethingThatEndsOrAnswersIt) {
    const char* const kRefusal =
        "korvane-bitmap6: a headless saver run needs an end: add --ticks=N or --script=FILE\n";
    const char* const kUnanswered =
        "korvane-bitmap6: a headless configure dialog gets no input without --script=FILE and closes at once "
        "(exit 1); a headless saver run is /s with --ticks=N or --script=FILE\n";
    const struct {
        Args args;
        bool display;
        bool runs;
        const char* err;
    } cases[] = {
        {{"--backend=headless", "/s"}, false, false, kRefusal},
        {{"--backend=headless", "-S"}, false, false, kRefusal},
        {{"--backend=headless", "/s"}, true, false, kRefusal},
        {{"--backend=headless", "--record=f", "--seed=1", "/s"}, false, false, kRefusal},
        {{"--ticks=1", "/s"}, false, true, ""},
        {{"--script=s.txt", "/s"}, false, true, ""},
        {{"--backend=headless", "/c"}, false, true, kUnanswered},
        {{"--backend=headless"}, false, true, kUnanswered},
        {{"--backend=headless", "/s", "x"}, false, true, kUnanswered},
        {{"--ticks=5", "/c"}, false, true, kUnanswered},  // ticks are the saver's: nothing answers the dialog
        {{"--backend=headless", "--script=s.txt", "/c"}, false, true, ""},
        {{"--script=s.txt"}, false, true, ""},
        {{"/s"}, true, true, ""},  // on X the user wakes it
        {{"/c"}, true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ParseOutcome r = ParseOptions(c.args, c.display);
        EXPECT_EQ(r.run, c.runs);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.exitCode, c.runs ? 0 : 2);
    }
}

// Nothing to show a window on and no headless run asked for: one line and 1, whatever the mode.
TEST(Options, WithoutADisplayEveryModeSaysSoWithOne) {
    const char* const kNoDisplay =
        "korvane-bitmap6: no display to run on: neither $DISPLAY nor $WAYLAND_DISPLAY is set "
        "(--backend=headless runs without one)\n";
    const Args cases[] = {{"/s"}, {"-s"}, {"s"}, {"/c"}, {}, {"/p", "123"}, {"/s", "x"}, {"--record=f", "/s"}, {"--size=9x9"}};
    for (const Args& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        ParseOutcome r = ParseOptions(args, false);
        EXPECT_FALSE(r.run);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, kNoDisplay);
        EXPECT_EQ(r.out, "");
    }
    for (const char* answer : {"--help", "--version", "--module-info"}) {
        ParseOutcome r = ParseOptions({"/s", answer}, false);
        EXPECT_EQ(r.exitCode, 0) << answer;
        EXPECT_NE(r.out, "") << answer;
    }
    // A named compositor, reachable or not, is the back end's to open and to report.
    EXPECT_EQ(ParseOptions({"/c"}, false, nullptr, WaylandSeen{true, true, false, "gone"}).options.backend,
              BackendKind::Wayland);
}

// A named compositor that does not answer gives way to the X display, with one line; asked for
// by name, or with no display beside it, it stays.
TEST(Options, ASilentCompositorFallsBackToTheDisplay) {
    const WaylandSeen silent{true, true, false, "wayland-9"};
    const struct {
        Args args;
        bool display;
        BackendKind backend;
        const char* err;
    } cases[] = {
        {{"/s"}, true, BackendKind::X11, "korvane-bitmap6: no Wayland compositor answers at 'wayland-9'; using the X display\n"},
        {{"/c"}, true, BackendKind::X11, "korvane-bitmap6: no Wayland compositor answers at 'wayland-9'; using the X display\n"},
        {{"--backend=wayland", "/s"}, true, BackendKind::Wayland, ""},
        {{"/s"}, false, BackendKind::Wayland, ""},
        {{"--backend=headless", "--script=s", "/c"}, true, BackendKind::Headless, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ParseOutcome r = ParseOptions(c.args, c.display, nullptr, silent);
        ASSERT_TRUE(r.run) << r.err;
        EXPECT_EQ(r.options.backend, c.backend);
        EXPECT_EQ(r.err, c.err);
    }
    ParseOutcome answering = ParseOptions({"/s"}, true, nullptr, WaylandSeen{true, true, true, "wayland-1"});
    EXPECT_EQ(answering.options.backend, BackendKind::Wayland);
    EXPECT_EQ(answering.err, "");
}

// Only --window-id takes its value as the next word; the others keep the one form.
TEST(Options, OnlyTheWindowIdTakesTheNextWord) {
    for (const char* name : {"--size", "--ticks", "--seed", "--backend", "--desktop", "--record", "--script", "--profile-dir"}) {
        ParseOutcome r = ParseOptions({name, "1", "/s"}, true);
        EXPECT_FALSE(r.run) << name;
        EXPECT_EQ(r.exitCode, 2) << name;
        EXPECT_NE(r.err.find("needs a value"), std::string::npos) << name << ": " << r.err;
    }
}

TEST(Options, AnUnknownOptionAlsoShowsTheUsage) {
    ParseOutcome r = ParseOptions({"--frobnicate"}, false);
    EXPECT_EQ(r.err, "korvane-bitmap6: unknown option --frobnicate\n" + UsageLine());
    // A known option with a bad value already says what it expects, so the usage is kept out of
    // that answer.
    EXPECT_EQ(ParseOptions({"--ticks=0"}, false).err.find("usage"), std::string::npos);
}

TEST(Options, HelpAndVersionEndAtOnceWithZero) {
    // The words are taken from left to right and --help ends the parsing. The --bogus behind it
    // goes unseen, and the "/s" before it does not bring up the rule about headless runs.
    ParseOutcome help = ParseOptions({"/s", "--help", "--bogus"}, false);
    EXPECT_FALSE(help.run);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out, UsageText());
    EXPECT_NE(help.out.find("--record=DIR"), std::string::npos);
    EXPECT_EQ(help.err, "");

    ParseOutcome version = ParseOptions({"--version"}, true);
    EXPECT_FALSE(version.run);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "korvane-bitmap6 1.0.0\n");
}

// --help is where the man page's options come from: it lists every option the parser takes, each
// on a line of its own ("  --name", "  --name=VALUE", alternatives after a comma), and no other.
TEST(Options, HelpListsEveryOptionOnceAndNoOther) {
    std::vector<std::string> listed;
    const std::string help = UsageText();
    for (size_t at = 0; at < help.size();) {
        size_t end = help.find('\n', at);
        std::string line = help.substr(at, end - at);
        at = end == std::string::npos ? help.size() : end + 1;
        if (line.rfind("  -", 0) != 0) continue;
        std::string names = line.substr(2, line.find("  ", 2) - 2);
        for (size_t from = 0; from < names.size();) {
            size_t comma = names.find(", ", from);
            std::string alternative = names.substr(from, comma - from);
            from = comma == std::string::npos ? names.size() : comma + 2;
            ASSERT_EQ(alternative.rfind("--", 0), 0u) << line;
            std::string name = alternative.substr(2, alternative.find_first_of("= ") - 2);
            if (!name.empty() && (listed.empty() || listed.back() != name)) listed.push_back(name);
        }
    }
    std::vector<std::string> known = OptionNames();
    std::sort(listed.begin(), listed.end());
    std::sort(known.begin(), known.end());
    EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end()) << "an option listed twice";
    EXPECT_EQ(listed, known);
    EXPECT_NE(help.find("korvane-bitmap6(6)"), std::string::npos) << "--help names the man page";
    EXPECT_NE(help.find("control.ini"), std::string::npos) << "--help names the settings file";
    EXPECT_NE(help.find("/headless.md"), std::string::npos) << "--help names the headless guide's path";
}

// The letter counts in either case, with "/", "-" or nothing before it. A single blank on either
// side already spoils the match, which is why an empty word after "/s" on the command line turns
// saver mode off.
TEST(Options, SaverModeIsOnlyTheWholeSwitch) {
    const struct {
        const char* line;
        bool saver;
    } cases[] = {
        {"/s", true}, {"-s", true}, {"s", true}, {"/S", true}, {"-S", true}, {"S", true},
        {"/c", false}, {"", false}, {"/s ", false}, {" /s", false}, {"/s x", false}, {"/ss", false}, {"x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSaverCommandLine(c.line), c.saver) << "'" << c.line << "'";
}

// Any words at all: parsing decides, never crashes, and every refusal is one line with the
// program's name (plus the usage for unknown options).
TEST(Options, AnyInputIsAnsweredSoundly) {
    std::mt19937 random(12345);
    const std::string pieces[] = {"--", "-", "=", "x", "X", "0", "1", "9", "16384", "99999999999", "size", "ticks",
                                  "seed", "backend", "x11", "headless", "help", "/s", "desktop", " ", "\xC4", ""};
    for (int round = 0; round < 3000; ++round) {
        Args args;
        int words = static_cast<int>(random() % 4);
        for (int w = 0; w < words; ++w) {
            std::string word;
            int n = static_cast<int>(random() % 6);
            for (int i = 0; i < n; ++i) word += pieces[random() % std::size(pieces)];
            args.push_back(word);
        }
        SCOPED_TRACE(::testing::PrintToString(args));
        ParseOutcome r = ParseOptions(args, random() % 2);
        if (r.run) {
            EXPECT_EQ(r.err, "");
            EXPECT_GE(r.options.width, 1);
            EXPECT_LE(r.options.width, 16384);
            EXPECT_GE(r.options.height, 1);
            EXPECT_LE(r.options.height, 16384);
        } else if (r.exitCode == 0) {
            EXPECT_FALSE(r.out.empty());
        } else if (r.exitCode == 1) {
            EXPECT_EQ(r.err.rfind("korvane-bitmap6: no display to run on", 0), 0u) << r.err;
        } else {
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(r.err.rfind("korvane-bitmap6: ", 0), 0u);
            size_t lines = static_cast<size_t>(std::count(r.err.begin(), r.err.end(), '\n'));
            EXPECT_TRUE(lines == 1 || r.err.find("unknown option") != std::string::npos) << r.err;
        }
    }
}

TEST(Options, SetPasswordStandsAloneOrTakesOffAndNeedsNoDisplay) {
    const struct {
        Args args;
        int exitCode;  // -1: it runs
        PasswordChange change;
    } cases[] = {
        {{"--set-password"}, -1, PasswordChange::Set},
        {{"--set-password=off"}, -1, PasswordChange::Off},
        {{"--profile-dir=/p", "--set-password"}, -1, PasswordChange::Set},
        {{"--set-password=off", "--set-password"}, -1, PasswordChange::Set},  // the last one counts
        {{"--set-password=on"}, 2, PasswordChange::None},
        {{"--set-password=OFF"}, 2, PasswordChange::None},
        {{"--set-password", "/s"}, 2, PasswordChange::None},
        {{"--set-password", "/c"}, 2, PasswordChange::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ParseOutcome r = ParseOptions(c.args, false);  // no display, no compositor
        EXPECT_EQ(r.run, c.exitCode < 0) << r.err;
        if (c.exitCode >= 0) {
            EXPECT_EQ(r.exitCode, c.exitCode);
            EXPECT_NE(r.err.find("--set-password"), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.options.passwordChange, c.change);
        }
    }
    EXPECT_NE(UsageText().find("--set-password, --set-password=off"), std::string::npos);
}

}  // namespace
}  // namespace app
