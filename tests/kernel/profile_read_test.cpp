// Reading profile files: lookup rules over a table of file fixtures, the number form, buffer
// limits, and that reading creates nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/kernel.h"
#include "tests/kernel/temp_profile.h"

using namespace win;

namespace {

// Reads profile texts through the two lookup calls and checks strings, numbers and buffer limits.
// The marker here is the default passed for strings, so a missing key gives "<default>" while a
// key with an empty value gives "", and the two cannot be confused. Most tests write one
// control.ini, read it back and compare. Others leave the file out or put something else in its
// place.
constexpr const char* kMissing = "<default>";

class ProfileRead : public TempProfile {
protected:
    // The returned count must match the length of the terminated text, which also fails if the
    // buffer was left unterminated. Size 0 is tested by direct calls instead.
    std::string Read(const char* section, const char* key, int16_t size = 256) {
        std::string buf(static_cast<size_t>(size), '#');
        const int16_t n = GetPrivateProfileString(section, key, kMissing, buf.data(), size, "control.ini");
        EXPECT_EQ(n, lstrlen(buf.c_str()));
        return buf.substr(0, static_cast<size_t>(n));
    }
};

struct Fixture {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    std::string value;  // kMissing when the default must come back
};

TEST_F(ProfileRead, LookupOverFixtures) {
    // Far longer than a fixed line buffer would hold; the key after it must still be found.
    const std::string longLine = "long=" + std::string(100000, 'x');
    // A lookup uses only the first section of a name and the first key in it, so a key found only
    // in a second [A] is missing. "[A]\rk=v\r" holds no LF and is one single line, so no key
    // follows the header. Fixtures with a zero byte go through Bytes, because a plain literal
    // turned into a string would end at that byte.
    const Fixture fixtures[] = {
        {"plain", "[A]\nk=v\n", "A", "k", "v"},
        {"names ignore case", "[Screen Saver.Korvane Dur6]\nSpeed=100\n", "screen saver.KORVANE dur6", "SPEED", "100"},
        {"names ignore ANSI case", "[\xC4nderung]\n\xE4k=1\n", "\xE4NDERUNG", "\xC4K", "1"},
        {"blanks trimmed, inner kept", "[A]\n  k  =   v w \t\n", "A", "k", "v w"},
        {"blanks around the section name", "[ A ]\nk=v\n", "A", "k", "v"},
        {"double quotes kept", "[A]\nk=\"x\"\n", "A", "k", "\"x\""},
        {"single quotes kept", "[A]\nk='y'\n", "A", "k", "'y'"},
        {"value with '='", "[A]\nk=a=b\n", "A", "k", "a=b"},
        {"empty value is present", "[A]\nk=\n", "A", "k", ""},
        {"comment is not a key", "[A]\n;k=comment\nk=real\n", "A", "k", "real"},
        {"commented section is not a section", ";[A]\nk=1\n", "A", "k", kMissing},
        {"CR LF line ends", "[A]\r\nk=v\r\n", "A", "k", "v"},
        {"no trailing newline", "[A]\nk=v", "A", "k", "v"},
        {"duplicate keys: first wins", "[A]\nk=1\nk=2\n", "A", "k", "1"},
        {"duplicate sections: first wins", "[A]\nk=1\n[B]\n[A]\nk=2\n", "A", "k", "1"},
        {"only the first of duplicate sections counts", "[A]\nx=1\n[A]\nk=2\n", "A", "k", kMissing},
        {"key in another section", "[B]\nk=1\n", "A", "k", kMissing},
        {"key before any section", "k=1\n[A]\n", "A", "k", kMissing},
        {"section prefix is not the section", "[AB]\nk=1\n", "A", "k", kMissing},
        {"missing section", "[A]\nk=1\n", "Z", "k", kMissing},
        {"overlong line", "[A]\n" + longLine + "\nk=v\n", "A", "k", "v"},
        {"binary junk", Bytes("\xFF\xFE\x00\x01junk\n[A]\n\x80\x81=\x90\n\x7F\nk=v\n"), "A", "k", "v"},
        {"zero byte cuts the value", Bytes("[A]\nk=ab\0cd\n"), "A", "k", "ab"},
        {"unclosed header is no section", "[A\nk=v\n", "A", "k", kMissing},
        {"CR alone is no line end", "[A]\rk=v\r", "A", "k", kMissing},
        {"Windows-1252 bytes kept", "[A]\nk=\xC4\xFC\xFF\x91\n", "A", "k", "\xC4\xFC\xFF\x91"},
        {"empty file", "", "A", "k", kMissing},
    };
    for (const Fixture& f : fixtures) {
        PutFile("control.ini", f.file);
        EXPECT_EQ(Read(f.section, f.key), f.value) << f.name;
    }
}

TEST_F(ProfileRead, MissingFileGivesDefaultAndCreatesNothing) {
    EXPECT_EQ(Read("A", "k"), kMissing);
    EXPECT_EQ(GetPrivateProfileInt("A", "k", 250, "control.ini"), 250);
    EXPECT_FALSE(Exists(dir_));
}

TEST_F(ProfileRead, StringIsCutAtSizeMinusOne) {
    // The value has 24 characters; size 21 leaves 20 of them and the terminating zero.
    PutFile("control.ini", "[ScreenSaver]\nPassword=123456789012345678901234\n");
    EXPECT_EQ(Read("ScreenSaver", "Password", 21), "12345678901234567890");
    EXPECT_EQ(Read("ScreenSaver", "Password", 1), "");
    // The default is cut by the same rule as a value.
    EXPECT_EQ(Read("ScreenSaver", "Missing", 4), "<de");
    char buf[4] = "abc";
    EXPECT_EQ(GetPrivateProfileString("ScreenSaver", "Password", "x", buf, 0, "control.ini"), 0);
    EXPECT_STREQ(buf, "abc");  // size 0: nothing written
    // A null default counts as an empty one.
    EXPECT_EQ(GetPrivateProfileString("ScreenSaver", "Missing", nullptr, buf, sizeof buf, "control.ini"), 0);
    EXPECT_STREQ(buf, "");
}

TEST_F(ProfileRead, NumberForm) {
    struct Case {
        const char* text;
        UINT value;
    };
    // The value is an optional minus and the digits up to the first other character, kept to 16
    // bits: 70000 - 65536 = 4464, and -25536 + 65536 = 40000. So "0x10" stops at the x and gives
    // 0. Without a digit in that place the default 777 comes back, and a plus sign is not
    // accepted.
    const Case cases[] = {
        {"250", 250},     {"0", 0},         {"-1", 65535},   {"40000", 40000}, {"-25536", 40000},
        {"65535", 65535}, {"70000", 4464},  {"007", 7},      {"12abc", 12},    {"5 6", 5},
        {" 42 ", 42},     {"-0", 0},        {"0x10", 0},     {"--5", 777},     {"abc", 777},
        {"", 777},        {"-", 777},       {"+5", 777},     {"\xB9", 777},
    };
    for (const Case& c : cases) {
        PutFile("control.ini", std::string("[S]\nn=") + c.text + "\n");
        EXPECT_EQ(GetPrivateProfileInt("S", "n", 777, "control.ini"), c.value) << '"' << c.text << '"';
    }
}

TEST_F(ProfileRead, NumberDefaultIsItsSixteenBits) {
    // The default is reduced like a value: -1 becomes 65535 here with no file, and -3 becomes
    // 65533 below with a value that is no number.
    EXPECT_EQ(GetPrivateProfileInt("S", "n", -1, "control.ini"), 65535);
    PutFile("control.ini", "[S]\nn=junk\n");
    EXPECT_EQ(GetPrivateProfileInt("S", "n", -3, "control.ini"), 65533);
}

TEST_F(ProfileRead, NonRegularFileReadsAsMissing) {
    // On Linux a folder can be opened for reading, so a successful open does not yet prove a
    // regular file.
    std::filesystem::create_directories(PathOf("control.ini"));
    EXPECT_EQ(Read("A", "k"), kMissing);
    std::filesystem::remove(PathOf("control.ini"));
    ASSERT_EQ(mkfifo(PathOf("control.ini").c_str(), 0600), 0);
    EXPECT_EQ(Read("A", "k"), kMissing);  // and does not hang waiting for a writer
}

TEST_F(ProfileRead, NullNamesGiveTheDefault) {
    PutFile("control.ini", "[A]\nk=v\n");
    // The key exists, so the default can only come from the null name. The Windows call would list
    // the section or key names here.
    EXPECT_EQ(Read(nullptr, "k"), kMissing);
    EXPECT_EQ(Read("A", nullptr), kMissing);
}

}  // namespace
