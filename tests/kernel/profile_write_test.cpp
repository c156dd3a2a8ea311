// Writing profile files: in-place changes that keep every other byte, new keys and sections,
// deletion, the number form round trip, permissions, links, and refused writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "platform/kernel.h"
#include "tests/kernel/temp_profile.h"

using namespace win;

namespace {

using ProfileWrite = ProfileEditing;

// Checks what WritePrivateProfileString does to the bytes of control.ini. Most tests put a raw
// file in place with PutFile, edit it through Write and compare the whole text from FileText, so a
// byte changed outside the edited line fails too. The Edit rows feed the table test. The tests
// after it deal with what a before and after text can't show: modes, inodes, links, leftover files
// and writes that must return FALSE.
struct Edit {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;  // nullptr deletes
    std::string after;
};

TEST_F(ProfileWrite, ChangesOverFixtures) {
    const Edit edits[] = {
        {"replace in place, keep comments, quotes, blanks and order",
         "; settings\n[Other]\nq='x'\n\n[A]\n; the key\n  k = old \nz=\"1\"\n[B]\nk=b\n", "A", "k", "new",
         "; settings\n[Other]\nq='x'\n\n[A]\n; the key\nk=new\nz=\"1\"\n[B]\nk=b\n"},
        {"key keeps its spelling", "[a]\nSPEED=1\n", "A", "speed", "2", "[a]\nSPEED=2\n"},
        {"new key after the section's last key", "[A]\nx=1\n\n; about B\n[B]\ny=2\n", "A", "k", "v",
         "[A]\nx=1\nk=v\n\n; about B\n[B]\ny=2\n"},
        {"new key in a section without keys", "[A]\n[B]\ny=2\n", "A", "k", "v", "[A]\nk=v\n[B]\ny=2\n"},
        {"new section at the end", "[A]\nx=1\n", "New", "k", "v", "[A]\nx=1\n\n[New]\nk=v\n"},
        {"new section in an empty file", "", "A", "k", "v", "[A]\nk=v\n"},
        {"no trailing newline", "[A]\nx=1", "A", "k", "v", "[A]\nx=1\nk=v\n"},
        {"no trailing newline, replaced", "[A]\nk=1", "A", "k", "2", "[A]\nk=2"},
        {"CR LF file gets CR LF lines", "[A]\r\nx=1\r\n", "B", "k", "v", "[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n"},
        {"duplicate keys: the first changes, the rest stay", "[A]\nk=1\nk=2\n", "A", "k", "3", "[A]\nk=3\nk=2\n"},
        {"duplicate sections: the first changes", "[A]\nk=1\n[A]\nk=2\n", "A", "k", "3", "[A]\nk=3\n[A]\nk=2\n"},
        {"delete a key, every copy in the section", "[A]\nk=1\nx=0\nK=2\n[B]\nk=3\n", "A", "k", nullptr,
         "[A]\nx=0\n[B]\nk=3\n"},
        {"delete a missing key", "[A]\nx=0\n", "A", "k", nullptr, "[A]\nx=0\n"},
        {"quotes written as given", "[A]\n", "A", "k", "\"'x'\"", "[A]\nk=\"'x'\"\n"},
        {"Windows-1252 bytes written as given", "", "\xC4nderung", "\xFC", "\xC4\xFF\x91", "[\xC4nderung]\n\xFC=\xC4\xFF\x91\n"},
        {"empty value", "[A]\nk=1\n", "A", "k", "", "[A]\nk=\n"},
        {"binary junk and zero bytes survive", Bytes("\xFF\x00junk\n[A]\n\x80=\x00\x90\nk=1\n"), "A", "k", "2",
         Bytes("\xFF\x00junk\n[A]\n\x80=\x00\x90\nk=2\n")},
    };
    for (const Edit& e : edits) {
        // Every row starts from its own complete file, because PutFile truncates the text the
        // previous row left. Rows can be reordered or added freely.
        PutFile("control.ini", e.before);
        // Deleting a key that does not exist must also return TRUE, so one expectation serves all
        // rows.
        EXPECT_TRUE(Write(e.section, e.key, e.value)) << e.name;
        EXPECT_EQ(FileText("control.ini"), e.after) << e.name;
    }
}

TEST_F(ProfileWrite, DeleteSectionRemovesEveryCopyWithItsLines) {
    PutFile("control.ini", "[A]\nk=1\n; in A\n[B]\nx=2\n[a]\nk=3\n");
    // A null key means the whole section. The comment "; in A" goes with its section, and "[a]"
    // goes too because section names match without regard to case, which leaves just the two lines
    // of [B].
    EXPECT_TRUE(Write("A", nullptr, nullptr));
    EXPECT_EQ(FileText("control.ini"), "[B]\nx=2\n");
    EXPECT_EQ(Read("A", "k"), "<default>");
}

TEST_F(ProfileWrite, OverlongLineSurvivesARewrite) {
    // The line is 200005 bytes long. Code that read lines into a fixed buffer would cut it or
    // split it in two, and the comparison of the whole file would show that.
    const std::string longLine = "long=" + std::string(200000, 'y');
    PutFile("control.ini", "[A]\n" + longLine + "\n");
    EXPECT_TRUE(Write("A", "k", "v"));
    EXPECT_EQ(FileText("control.ini"), "[A]\n" + longLine + "\nk=v\n");
}

TEST_F(ProfileWrite, JunkFilesKeepEveryByteWhenASectionIsAdded) {
    // Fixed pseudo-random files made mostly of the format's own syntax bytes.
    const std::string alphabet = Bytes("[]=; \t\r\n\n\0\xFF\x80\"'abkAB\xE4\xC4");
    // A fixed start value gives the same sixty files on every run, so a failing round can be
    // repeated from the number it prints.
    uint32_t state = 7;
    for (int round = 0; round < 60; ++round) {
        std::string junk;
        // Round 0 gives an empty file, round 1 gives 13 bytes and round 53 gives 689. Round 54
        // wraps round to 2, because 702 % 700 is 2.
        const int length = round * 13 % 700;
        for (int i = 0; i < length; ++i) {
            // The unsigned arithmetic wraps modulo 2^32 by definition, so the sequence does not
            // depend on the machine.
            state = state * 1103515245u + 12345u;
            // The index comes from the upper half of the state, since the low bits of such a
            // generator repeat after short periods.
            junk += alphabet[(state >> 16) % alphabet.size()];
        }
        PutFile("control.ini", junk);
        // The alphabet has neither 'Q' nor '9', so the junk can't contain this section by chance
        // and the write has to add it.
        ASSERT_TRUE(Write("Q9", "k", "v")) << round;
        const std::string after = FileText("control.ini");
        // Compares just the part that was there before. What follows it depends on how the junk
        // ends, for example with or without a line break.
        EXPECT_EQ(after.substr(0, junk.size()), junk) << round;
        EXPECT_EQ(Read("Q9", "k"), "v") << round;
    }
}

TEST_F(ProfileWrite, WriteThenReadBack) {
    EXPECT_TRUE(Write("Screen Saver.Korvane Dur6", "Speed", "250"));
    EXPECT_TRUE(Write("ScreenSaver", "Password", "'A=\"B'"));
    // Differs from the first write's section in letter case alone. Both keys must be found under
    // one name afterwards.
    EXPECT_TRUE(Write("screen saver.korvane dur6", "PWProtected", "1"));
    EXPECT_EQ(GetPrivateProfileInt("Screen Saver.Korvane Dur6", "speed", 0, "control.ini"), 250);
    EXPECT_EQ(GetPrivateProfileInt("SCREEN SAVER.KORVANE DUR6", "PWProtected", 0, "control.ini"), 1);
    // The value holds a '=' and is wrapped in single quotes. It must come back whole, so the line
    // is split at its first '=' and the quotes are not stripped.
    EXPECT_EQ(Read("ScreenSaver", "Password"), "'A=\"B'");
}

TEST_F(ProfileWrite, NumberFormRoundTripsSixteenBits) {
    char text[8];
    // 40000 does not fit a signed 16-bit number and becomes 40000 - 65536 = -25536. With its
    // terminating zero that takes seven of the eight bytes.
    wsprintf(text, "%d", static_cast<int16_t>(40000));
    EXPECT_TRUE(Write("S", "Speed", text));
    EXPECT_EQ(FileText("control.ini"), "[S]\nSpeed=-25536\n");
    // Reading goes the other way: -25536 taken as an unsigned 16-bit number is 40000 again, not
    // the default 250.
    EXPECT_EQ(GetPrivateProfileInt("S", "Speed", 250, "control.ini"), 40000);
    wsprintf(text, "%d", static_cast<int16_t>(-1));
    EXPECT_TRUE(Write("S", "introType", text));
    EXPECT_EQ(static_cast<int16_t>(GetPrivateProfileInt("S", "introType", 0, "control.ini")), -1);
}

TEST_F(ProfileWrite, FirstWriteCreatesAPrivateFolderAndFile) {
    // SetUp names the profile folder but does not create it, so this write has to make both the
    // folder and the file.
    EXPECT_TRUE(Write("A", "k", "v"));
    EXPECT_EQ(ModeOf(dir_), 0700u);
    EXPECT_EQ(ModeOf(PathOf("control.ini")), 0600u);
}

TEST_F(ProfileWrite, RewriteKeepsThePermissionsAndLeavesNoTemporaryFiles) {
    PutFile("control.ini", "[A]\nk=1\n");
    // 0640 differs from the 0600 a new file gets, so a rewrite that forgot to carry the mode over
    // would be noticed.
    ASSERT_EQ(chmod(PathOf("control.ini").c_str(), 0640), 0);
    EXPECT_TRUE(Write("A", "k", "2"));
    EXPECT_TRUE(Write("B", "k", "3"));
    EXPECT_EQ(ModeOf(PathOf("control.ini")), 0640u);
    // The set is compared exactly. The lock file is expected to stay, while a temporary file left
    // by either write would be an extra name.
    EXPECT_EQ(FolderEntries(), (std::set<std::string>{"control.ini", ".control.ini.lock"}));
}

TEST_F(ProfileWrite, UnchangedValueLeavesTheFileAlone) {
    PutFile("control.ini", "[A]\nk = 1\n");
    struct stat before{}, after{};
    ASSERT_EQ(stat(PathOf("control.ini").c_str(), &before), 0);
    EXPECT_TRUE(Write("A", "k", "1"));
    EXPECT_TRUE(Write("A", "k", "1\t "));  // blanks at the end would be trimmed when read
    EXPECT_TRUE(Write("A", "missing", nullptr));
    ASSERT_EQ(stat(PathOf("control.ini").c_str(), &after), 0);
    // A file written anew and renamed into place would have another inode, even with equal text.
    // The text check below also shows that the blanks around '=' were not tidied.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(FileText("control.ini"), "[A]\nk = 1\n");
}

TEST_F(ProfileWrite, LinkedFileIsWrittenWhereItPoints) {
    const std::string target = root_ + "/dotfiles-control.ini";
    // No PutFile call comes first here, so the folder that will hold the link must be made by
    // hand.
    std::filesystem::create_directories(dir_);
    { std::ofstream(target) << "[A]\nk=1\n"; }
    ASSERT_EQ(symlink(target.c_str(), PathOf("control.ini").c_str()), 0);
    EXPECT_TRUE(Write("A", "k", "2"));
    // Replacing the link itself with a regular file would leave the target at its old value, so
    // the test checks both the link and the target.
    EXPECT_TRUE(std::filesystem::is_symlink(PathOf("control.ini")));
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[A]\nk=2\n");
}

TEST_F(ProfileWrite, RefusesWhatWouldBreakTheFileStructure) {
    PutFile("control.ini", "[A]\nk=1\n");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // A line break in a value would start new lines in the file, "k=j" would read back as key "k",
    // and a key starting with '[' or ';' would look like a section or a comment. Empty, blank and
    // null names are refused as well.
    const Case refused[] = {
        {"A", "k", "1\n[B]\nx=2"}, {"A", "k", "1\r"},   {"A", "k=j", "1"},   {"A", "k\n", "1"}, {"A", "", "1"},
        {"A", "  ", "1"},          {"A", "[k", "1"},    {"A", ";k", "1"},    {"A]", "k", "1"},  {"A\n", "k", "1"},
        {"", "k", "1"},            {nullptr, "k", "1"}, {nullptr, nullptr, nullptr},
    };
    for (const Case& c : refused) EXPECT_FALSE(Write(c.section, c.key, c.value)) << (c.key ? c.key : "(null)");
    EXPECT_EQ(FileText("control.ini"), "[A]\nk=1\n");
}

TEST_F(ProfileWrite, SomethingThatIsNotAFileIsNeverReplaced) {
    // Puts a folder where the file should be; the call makes the profile folder on the way.
    std::filesystem::create_directories(PathOf("control.ini"));
    EXPECT_FALSE(Write("A", "k", "v"));
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("control.ini")));
}

TEST_F(ProfileWrite, UnreadableFileIsNotOverwrittenAsEmpty) {
    // Mode 0 does not stop root from reading, so the failure this test needs can't be produced
    // there.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    PutFile("control.ini", "[A]\nk=1\n");
    ASSERT_EQ(chmod(PathOf("control.ini").c_str(), 0), 0);
    EXPECT_FALSE(Write("B", "x", "2"));
    // The mode must be restored before FileText, which could not open the file otherwise.
    ASSERT_EQ(chmod(PathOf("control.ini").c_str(), 0600), 0);
    EXPECT_EQ(FileText("control.ini"), "[A]\nk=1\n");
}

}  // namespace
