// Framework mode from the command line and the framework's variable: which window, what the
// saver's command line becomes, and what does not go with it.
#include <algorithm>

#include <gtest/gtest.h>

#include "app/options.h"

namespace app {
namespace {

using Args = std::vector<std::string>;

// The sources of the window id are ranked: --window-id first, then the variable, and 0 when
// neither gives one. With --root, --window-id=77 and the variable at 0x2a00007, the result is 77.
// The id may follow an equals sign or be the next word. Both notations must give the same number:
// 0x2a00007 and 44040199 are one window.
TEST(FrameworkOptions, TheWindowComesFromTheOptionTheVariableOrTheRoot) {
    const struct {
        Args args;
        // Null means the variable is unset; an empty string has to give the same result.
        const char* var;
        // 0 is free to mean that no id was given, because ParseWindowId refuses it as an id.
        uint32_t window;
    } cases[] = {
        {{"--root"}, nullptr, 0},
        {{"--root"}, "", 0},
        {{"--root"}, "0x2a00007", 0x2a00007},
        {{"--root"}, "44040199", 44040199},
        {{"--window-id=0x1c00005"}, nullptr, 0x1c00005},
        {{"--window-id=0X1C00005"}, nullptr, 0x1c00005},
        {{"--window-id=29360133"}, nullptr, 29360133},
        {{"--window-id=4294967295"}, nullptr, 4294967295u},
        {{"--window-id=0x1c00005"}, "0x2a00007", 0x1c00005},  // named on the command line: that one
        {{"--root", "--window-id=77"}, "0x2a00007", 77},
        {{}, "0x2a00007", 0x2a00007},      // the framework starts us with the variable alone
        {{"/s"}, "0x2a00007", 0x2a00007},
        {{"--root", "/S"}, nullptr, 0},
        {{"--root", "--ticks=3", "--seed=1"}, nullptr, 0},
        // As settings programs start a hack: the id as the next word.
        {{"--root", "--window-id", "0x200001"}, nullptr, 0x200001},
        {{"--window-id", "29360133", "/s"}, "0x2a00007", 29360133},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args) + " XSCREENSAVER_WINDOW=" + (c.var ? c.var : "(unset)"));
        // The variable's value is passed in as an argument, so these rows do not depend on the
        // environment the test runs in.
        ParseOutcome r = ParseOptions(c.args, true, c.var);
        ASSERT_TRUE(r.run) << r.err;
        EXPECT_TRUE(r.options.framework);
        EXPECT_EQ(r.options.frameworkWindow, c.window);
        // No row names a back end, so framework mode itself has to settle on X11.
        EXPECT_EQ(r.options.backend, BackendKind::X11);
        EXPECT_EQ(r.options.commandLine, "/s") << "the saver runs, whatever the framework passed";
    }
}

// Without --root or --window-id, the variable counts only for an empty command line or a lone /s,
// with a display and no other back end named. Each row breaks one of these conditions and must
// stay an ordinary run, not an error.
TEST(FrameworkOptions, TheVariableAloneLeavesOtherRunsAlone) {
    const struct {
        Args args;
        bool display;
        const char* commandLine;
    } cases[] = {
        {{"/c"}, true, "/c"},          // the user configures, even inside the framework's session
        {{"c"}, true, "c"},
        {{"x"}, true, "x"},
        {{"/s", "x"}, true, "/s x"},
        {{"--backend=headless", "--ticks=1", "/s"}, true, "/s"},
        {{"--ticks=1", "/s"}, false, "/s"},  // no display: the variable cannot name anything
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ParseOutcome r = ParseOptions(c.args, c.display, "0x2a00007");
        ASSERT_TRUE(r.run) << r.err;
        EXPECT_FALSE(r.options.framework);
        // Options are taken out and the remaining words are joined with a space, so "/s" and "x"
        // become "/s x".
        EXPECT_EQ(r.options.commandLine, c.commandLine);
    }
    // The same /s with a display turns framework mode on once the variable holds an id, so here
    // only the missing or empty value keeps it off.
    EXPECT_FALSE(ParseOptions({"/s"}, true, nullptr).options.framework);
    EXPECT_FALSE(ParseOptions({"/s"}, true, "").options.framework);
}

// A bad id is refused wherever it comes from, even from the variable with no arguments at all. A
// bare --window-id takes the next word as its value whatever it looks like, so "/s" is reported as
// a bad id.
TEST(FrameworkOptions, WhatDoesNotGoWithItIsRefusedWithTwo) {
    const struct {
        Args args;
        bool display;
        const char* var;
        // Null where the exact wording is not pinned down; such a row still has its exit code,
        // single line and program prefix checked.
        const char* err;
    } cases[] = {
        {{"--window-id=0"}, true, nullptr, "korvane-bitmap6: --window-id: bad window id '0' (decimal or 0x hex, not 0)\n"},
        {{"--window-id=0x"}, true, nullptr, nullptr},
        {{"--window-id=0x0"}, true, nullptr, nullptr},
        {{"--window-id=-5"}, true, nullptr, nullptr},
        {{"--window-id=4294967296"}, true, nullptr, nullptr},
        {{"--window-id=0x100000000"}, true, nullptr, nullptr},
        {{"--window-id=12abc"}, true, nullptr, nullptr},
        {{"--window-id=0xfg"}, true, nullptr, nullptr},
        {{"--window-id"}, true, nullptr, "korvane-bitmap6: option --window-id needs a value (--window-id=...)\n"},
        {{"--window-id", "/s"}, true, nullptr, "korvane-bitmap6: --window-id: bad window id '/s' (decimal or 0x hex, not 0)\n"},
        {{"--window-id", "--root"}, true, nullptr, nullptr},
        {{"--window-id="}, true, nullptr, nullptr},
        {{"--root=1"}, true, nullptr, "korvane-bitmap6: option --root takes no value\n"},
        {{"--root", "/c"}, true, nullptr,
         "korvane-bitmap6: --root and --window-id run the saver inside a window; the command line '/c' does not go "
         "with them\n"},
        {{"--window-id=5", "/s", "x"}, true, nullptr, nullptr},
        {{"--root"}, false, nullptr, "korvane-bitmap6: --root and --window-id need a display ($DISPLAY is not set)\n"},
        {{"--root", "--backend=headless"}, true, nullptr,
         "korvane-bitmap6: --root and --window-id work only with --backend=x11\n"},
        {{"--root"}, true, "window", "korvane-bitmap6: bad $XSCREENSAVER_WINDOW 'window' (an X window id)\n"},
        {{}, true, "0x", nullptr},
        {{"--root", "--script=s.txt"}, true, nullptr, "korvane-bitmap6: --script works only with --backend=headless\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ParseOutcome r = ParseOptions(c.args, c.display, c.var);
        EXPECT_FALSE(r.run);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // the prefix.
        if (c.err) EXPECT_EQ(r.err, c.err);
        else EXPECT_EQ(r.err.rfind("korvane-bitmap6: ", 0), 0u) << r.err;
    }
}

// Ids fill 32 bits without 0: 0xFFFFFFFF is the largest accepted, and 99999999999 is too big.
TEST(FrameworkOptions, WindowIdsInBothNotations) {
    EXPECT_EQ(ParseWindowId("1"), 1u);
    EXPECT_EQ(ParseWindowId("0xFFFFFFFF"), 0xFFFFFFFFu);
    EXPECT_EQ(ParseWindowId("0x00000001"), 1u);
    EXPECT_EQ(ParseWindowId("007"), 7u) << "leading zeros are decimal, not octal";
    // The whole text must be digits. Functions such as strtoul skip leading blanks and accept a
    // sign, so " 1", "+1" and "0x-1" would get through a parser that relied on them alone.
    for (const char* bad : {"", "0", "0x", "x1", "0x-1", "0x+1", " 1", "1 ", "+1", "1.0", "0x1g", "99999999999"})
        EXPECT_FALSE(ParseWindowId(bad).has_value()) << "'" << bad << "'";
}

}  // namespace
}  // namespace app
