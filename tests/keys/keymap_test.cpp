// Keysyms to virtual keys and typed Windows-1252 bytes, as the X11 back end reports key presses.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/keys/keymap.h"
#include "platform/user.h"

namespace win::backend::x11 {
namespace {

TEST(X11Keymap, VirtualKeys) {
    const struct {
        unsigned long keysym;
        uint16_t vk;
    } cases[] = {
        {XK_a, 'A'},           {XK_z, 'Z'},           {XK_Q, 'Q'},          {XK_0, '0'},
        {XK_9, '9'},           {XK_F1, VK_F1},        {XK_F4, VK_F4},       {XK_F12, 0x7B},
        {XK_Return, VK_RETURN}, {XK_KP_Enter, VK_RETURN}, {XK_Escape, VK_ESCAPE}, {XK_Tab, VK_TAB},
        {XK_ISO_Left_Tab, VK_TAB}, {XK_BackSpace, VK_BACK}, {XK_Delete, VK_DELETE}, {XK_Left, VK_LEFT},
        {XK_Right, VK_RIGHT},  {XK_Up, VK_UP},        {XK_Down, VK_DOWN},   {XK_Home, VK_HOME},
        {XK_End, VK_END},      {XK_Shift_L, VK_SHIFT}, {XK_Shift_R, VK_SHIFT}, {XK_Control_L, VK_CONTROL},
        {XK_Control_R, VK_CONTROL}, {XK_Alt_L, VK_MENU}, {XK_Alt_R, VK_MENU}, {XK_space, VK_SPACE},
        {XK_KP_3, 0x63},       {XK_adiaeresis, 0xDE}, {XK_ssharp, 0xDB},
        {XK_Pause, kUnknownKey}, {0x1008FF11 /* a volume key */, kUnknownKey},
    };
    for (const auto& c : cases) EXPECT_EQ(VirtualKeyFromKeysym(c.keysym), c.vk) << std::hex << c.keysym;
}

TEST(X11Keymap, TypedBytes) {
    const struct {
        unsigned long keysym;
        const char* bytes;
        uint8_t expected;
    } cases[] = {
        {XK_a, "a", 'a'},
        {XK_A, "A", 'A'},
        {XK_a, "\x01", 0x01},  // Ctrl+A as XLookupString gives it
        {XK_Return, "\r", '\r'},
        {XK_BackSpace, "\b", '\b'},
        {XK_Escape, "\x1B", 0x1B},
        {XK_KP_Enter, "", '\r'},
        {XK_adiaeresis, "\xE4", 0xE4},  // Latin-1 from XLookupString
        {XK_Adiaeresis, "", 0xC4},      // or from the keysym when the locale gave nothing
        {XK_ssharp, "", 0xDF},
        {XK_EuroSign, "", 0x80},
        {0x1002026 /* Unicode ellipsis */, "", 0x85},
        {0x1000178 /* Unicode Y with diaeresis */, "", 0x9F},
        {XK_Cyrillic_a, "", 0},  // nothing in Windows-1252
        {XK_Shift_L, "", 0},
        {XK_F1, "", 0},
    };
    for (const auto& c : cases) {
        int count = static_cast<int>(std::strlen(c.bytes));
        EXPECT_EQ(TypedByteFromKeysym(c.keysym, c.bytes, count), c.expected) << std::hex << c.keysym;
    }
}

// A text from elsewhere (PAM's messages) is shown whatever it holds: what has no byte is a '?'.
TEST(X11Keymap, Windows1252FromUtf8ReplacingShowsEverythingWithinItsLimit) {
    const struct {
        std::string utf8, ansi;
    } cases[] = {
        {"Konto gesperrt \xE2\x80\x93 noch 5 Minuten", "Konto gesperrt \x96 noch 5 Minuten"},
        {"\xD0\xB0\xE2\x98\x83.", "??."},       // Cyrillic, a snowman
        {"\xF0\x9F\x98\x80.", "?."},             // one '?' for a character beyond the basic plane
        {"\xC0\xA4\xC3", "???"},                  // an overlong form, a sequence cut short: a '?' a byte
        {std::string("a\0b", 3), "a?b"},
    };
    for (const auto& c : cases) EXPECT_EQ(Windows1252FromUtf8Replacing(c.utf8, 100), c.ansi) << c.utf8;
    EXPECT_EQ(Windows1252FromUtf8Replacing("\xC3\xA4\xC3\xA4\xC3\xA4", 2), "\xE4\xE4") << "the limit counts bytes out";
}

TEST(X11Keymap, Windows1252FromUtf8TakesOnlyWellFormedTextThatWindows1252Holds) {
    const struct {
        std::string utf8;
        bool ok;
        std::string ansi;
    } cases[] = {
        {"", true, ""},
        {"Kennwort\n\t", true, "Kennwort\n\t"},                 // control characters stay
        {"\xC3\xA4\xC3\x9F\xC3\xBF", true, "\xE4\xDF\xFF"},  // Latin-1's part
        {"\xE2\x82\xAC\xE2\x80\xA6\xC5\xB8", true, "\x80\x85\x9F"},  // Windows-1252's own
        {"\xC2\x81", false, ""},         // U+0081: a byte Windows-1252 leaves undefined
        {"\xD0\xB0", false, ""},         // Cyrillic
        {"\xF0\x9F\x98\x80", false, ""},  // beyond the basic plane
        {"\xC3", false, ""},              // cut short
        {"\xE2\x82", false, ""},
        {"\xC0\xA4", false, ""},         // an overlong form of '$'
        {"\xE0\x80\xA4", false, ""},
        {"\x80", false, ""},              // a continuation byte alone
        {"\xC3\x28", false, ""},         // a lead byte without its continuation
        {"\xF8\x88\x80\x80\x80", false, ""},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(Windows1252FromUtf8(c.utf8, out), c.ok) << c.utf8;
        if (c.ok) {
            EXPECT_EQ(out, c.ansi);
            EXPECT_EQ(Utf8FromWindows1252(out), c.utf8);  // and back
        }
    }
}

}  // namespace
}  // namespace win::backend::x11
