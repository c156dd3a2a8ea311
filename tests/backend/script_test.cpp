// The headless input script: what each line becomes, and what a bad line is told.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "platform/backend/headless/headless.h"

namespace win::backend {
namespace {

// Writes an event as one short line, so that a failed comparison can be read directly. Key and
// character lines return from the switch with their modifiers appended; the other kinds fall
// through to the common return and show none.
std::string Describe(const ScriptedEvent& s) {
    const Event& e = s.event;
    char buf[96];
    // The order is fixed as shift, ctrl, alt, repeat, and expected strings must list the modifiers
    // in that order.
    auto flags = [&] {
        std::string f;
        if (e.shift) f += " shift";
        if (e.ctrl) f += " ctrl";
        if (e.alt) f += " alt";
        if (e.repeat) f += " repeat";
        return f;
    };
    // Indexed with the numeric value of the button, so the names must stand in the order of that
    // enumeration.
    static const char* const kButtons[] = {"left", "right", "middle"};
    switch (e.type) {
        case EventType::KeyDown: std::snprintf(buf, sizeof buf, "down %02X", e.vk); return std::to_string(s.at) + " " + buf + flags();
        case EventType::KeyUp: std::snprintf(buf, sizeof buf, "up %02X", e.vk); return std::to_string(s.at) + " " + buf + flags();
        case EventType::Char: std::snprintf(buf, sizeof buf, "char %02X", e.ch); return std::to_string(s.at) + " " + buf + flags();
        case EventType::PointerMove: std::snprintf(buf, sizeof buf, "move %d %d", e.x, e.y); break;
        case EventType::ButtonDown:
        case EventType::ButtonUp:
            std::snprintf(buf, sizeof buf, "%s %s %d %d", e.type == EventType::ButtonDown ? "press" : "release",
                          kButtons[static_cast<int>(e.button)], e.x, e.y);
            break;
        case EventType::Deactivate: std::snprintf(buf, sizeof buf, "deactivate"); break;
        case EventType::Activate: std::snprintf(buf, sizeof buf, "activate"); break;
        case EventType::Terminate: std::snprintf(buf, sizeof buf, "terminate"); break;
        case EventType::CloseWindow: std::snprintf(buf, sizeof buf, "close %u", e.window); break;
        case EventType::Expose:
            std::snprintf(buf, sizeof buf, "expose %d %d %d %d", e.rect.left, e.rect.top, e.rect.right, e.rect.bottom);
            break;
        // A kind that is not handled above shows up as "other" and fails the comparison instead of
        // passing unnoticed.
        default: std::snprintf(buf, sizeof buf, "other"); break;
    }
    return std::to_string(s.at) + " " + buf;
}

std::vector<std::string> Parsed(const std::string& text) {
    std::vector<ScriptedEvent> out;
    std::string error;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_TRUE(ParseScript(text, out, error)) << error;
    std::vector<std::string> d;
    for (const auto& s : out) d.push_back(Describe(s));
    return d;
}

using Lines = std::vector<std::string>;

TEST(Script, EachEventKind) {
    // A key line becomes down, char and up at one time. The key code is that of the capital, 41
    // for a, while the character follows the modifiers: 61 plain, 41 with shift, and 03 for C with
    // ctrl. F4 has no character, so only down and up remain. In text, a capital brings its own
    // shift, and blanks between words are typed as well.
    const struct {
        const char* line;
        Lines events;
    } cases[] = {
        {"500 key 0x41", {"500 down 41", "500 char 61", "500 up 41"}},
        {"500 key a shift", {"500 down 41 shift", "500 char 41 shift", "500 up 41 shift"}},
        {"5 key C ctrl", {"5 down 43 ctrl", "5 char 03 ctrl", "5 up 43 ctrl"}},
        {"5 key 7", {"5 down 37", "5 char 37", "5 up 37"}},
        {"5 key Return", {"5 down 0D", "5 char 0D", "5 up 0D"}},
        {"5 key esc", {"5 down 1B", "5 char 1B", "5 up 1B"}},
        {"5 key F4 alt", {"5 down 73 alt", "5 up 73 alt"}},
        {"500 keydown F1 shift", {"500 down 70 shift"}},
        {"500 keydown f12", {"500 down 7B"}},
        {"1 keydown a repeat", {"1 down 41 repeat"}},
        {"1 keyup Shift", {"1 up 10"}},
        {"1 keydown Alt", {"1 down 12"}},
        {"1 keydown Delete", {"1 down 2E"}},
        {"1 keydown left", {"1 down 25"}},
        {"1 keydown Home", {"1 down 24"}},
        {"600 move 10 12", {"600 move 10 12"}},
        {"600 move -3 32767", {"600 move -3 32767"}},
        {"700 click left 5 5", {"700 press left 5 5", "700 release left 5 5"}},
        {"800 down right 5 6", {"800 press right 5 6"}},
        {"810 up middle 5 6", {"810 release middle 5 6"}},
        {"900 char a", {"900 char 61"}},
        {"900 char 0xC4", {"900 char C4"}},
        {"950 deactivate", {"950 deactivate"}},
        {"951 activate", {"951 activate"}},
        {"1 expose 0 0 640 480", {"1 expose 0 0 640 480"}},
        {"1 close 12", {"1 close 12"}},
        {"1100 terminate", {"1100 terminate"}},
        {"1000 text Ab1", {"1000 down 41 shift", "1000 char 41 shift", "1000 up 41 shift", "1000 down 42",
                           "1000 char 62", "1000 up 42", "1000 down 31", "1000 char 31", "1000 up 31"}},
        // Bytes without a key of their own are typed as characters alone.
        {"1 text \\xC4-", {"1 char C4", "1 char 2D"}},
        {"1 text a b", {"1 down 41", "1 char 61", "1 up 41", "1 down 20", "1 char 20", "1 up 20", "1 down 42",
                        "1 char 62", "1 up 42"}},
        {"1 text \\\\", {"1 char 5C"}},
        {"  # a comment", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Compares the whole list, so a missing, extra or misplaced event fails the row, and the
        // trace names the script line.
        EXPECT_EQ(Parsed(c.line), c.events);
    }
}

// A plus counts from the time of the line before, whether that was relative or not: 100+50 is 150,
// +0 stays at 150, and +5 after the absolute 30 is 35. Times may go backwards; the parser keeps
// the order of the lines and does not sort.
TEST(Script, RelativeTimesCountFromThePreviousLine) {
    EXPECT_EQ(Parsed("100 move 1 1\n+50 move 2 2\n+0 deactivate\n30 activate\n+5 terminate\n"),
              (Lines{"100 move 1 1", "150 move 2 2", "150 deactivate", "30 activate", "35 terminate"}));
}

// The carriage return must be taken off before the line is read: otherwise it would be typed after
// "hi" and would become part of the word terminate.
TEST(Script, WindowsLineEndsAndBlankLinesAreFine) {
    EXPECT_EQ(Parsed("\r\n10 text hi\r\n\r\n# done\r\n20 terminate\r\n"),
              (Lines{"10 down 48", "10 char 68", "10 up 48", "10 down 49", "10 char 69", "10 up 49", "20 terminate"}));
}

TEST(Script, BadLinesAreNamedWithTheirNumberAndReason) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"hello", "line 1: bad time 'hello'"},
        {"-5 move 1 1", "line 1: bad time '-5'"},
        {"99999999999999999999999 terminate", "line 1: bad time '99999999999999999999999'"},
        {"10", "line 1: an event is missing after the time"},
        {"10 jump", "line 1: unknown event 'jump'"},
        {"# ok\n10 move 1", "line 2: 'move' needs X and Y"},
        {"10 move 1 2 3", "line 1: 'move' needs X and Y"},
        {"10 move 1 y", "line 1: bad coordinate 'y'"},
        {"10 move 40000 1", "line 1: bad coordinate '40000'"},
        {"10 click 1 2", "line 1: 'click' needs a button, X and Y"},
        {"10 click side 1 2", "line 1: unknown button 'side' (left, right or middle)"},
        {"10 key", "line 1: 'key' needs a key"},
        {"10 key Hyper", "line 1: unknown key 'Hyper'"},
        {"10 key F13", "line 1: unknown key 'F13'"},
        {"10 key 0x100", "line 1: unknown key '0x100'"},
        {"10 key a meta", "line 1: unknown modifier 'meta'"},
        {"10 key a repeat", "line 1: unknown modifier 'repeat'"},
        {"10 char", "line 1: 'char' needs one character or a code 0xNN"},
        {"10 char ab", "line 1: bad character 'ab'"},
        {"10 char 0x0", "line 1: bad character '0x0'"},
        {"10 text", "line 1: 'text' needs the characters to type"},
        {"10 text a\\q", "line 1: bad escape in text (use \\xNN or \\\\)"},
        {"10 text \\x00", "line 1: bad escape in text (use \\xNN or \\\\)"},
        {"10 terminate now", "line 1: 'terminate' takes no arguments"},
        {"10 close", "line 1: 'close' needs a window handle"},
        {"10 close 0", "line 1: 'close' needs a window handle"},
        {"10 expose 1 2 3", "line 1: 'expose' needs LEFT TOP RIGHT BOTTOM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Fresh for each row, so that neither events nor a message from the row before can hide a
        // failure.
        std::vector<ScriptedEvent> out;
        std::string error;
        EXPECT_FALSE(ParseScript(c.text, out, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(ScriptFile, ErrorsNameTheFileAndLine) {
    char path[] = "/tmp/korvane-script-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Only the unique name is wanted from mkstemp; the file itself is written through streams
    // below.
    close(fd);
    // The unnamed stream truncates the file and closes it at the end of the statement, so
    // LoadScript sees the whole text.
    std::ofstream(path) << "10 move 1 1\n20 fly\n";
    std::vector<ScriptedEvent> out;
    std::string error;
    EXPECT_FALSE(LoadScript(path, out, error));
    EXPECT_EQ(error, std::string(path) + ":2: unknown event 'fly'");

    std::ofstream(path) << "10 move 1 1\n20 terminate\n";
    EXPECT_TRUE(LoadScript(path, out, error)) << error;
    // out is used again after a load that failed in its second line. Two events, not three, show
    // that the good first line of that load left nothing behind.
    EXPECT_EQ(out.size(), 2u);
    // Removed before the last check on purpose: the same path now serves as the file that cannot
    // be opened.
    std::remove(path);

    EXPECT_FALSE(LoadScript(path, out, error));
    EXPECT_EQ(error, "cannot open script " + std::string(path));
}

TEST(ScriptFile, AScriptDrivesTheBackEnd) {
    std::vector<ScriptedEvent> events;
    std::string error;
    // The later line comes first in the script, and the parser leaves it so; the back end has to
    // bring the key at 100 forward.
    ASSERT_TRUE(ParseScript("300 move 4 5\n100 key x\n", events, error)) << error;
    HeadlessBackend b;
    b.Add(events);
    Event ev;
    ASSERT_TRUE(b.Wait(ev, kNoDeadline));
    EXPECT_EQ(ev.type, EventType::KeyDown);
    EXPECT_EQ(b.Now(), 100u);
    // The three events of the key share the time 100 and must keep the order down, char, up. Only
    // the move then takes the clock on to 300.
    ASSERT_TRUE(b.Wait(ev, kNoDeadline));
    EXPECT_EQ(ev.type, EventType::Char);
    ASSERT_TRUE(b.Wait(ev, kNoDeadline));
    EXPECT_EQ(ev.type, EventType::KeyUp);
    ASSERT_TRUE(b.Wait(ev, kNoDeadline));
    EXPECT_EQ(ev.type, EventType::PointerMove);
    EXPECT_EQ(b.Now(), 300u);
}

}  // namespace
}  // namespace win::backend
