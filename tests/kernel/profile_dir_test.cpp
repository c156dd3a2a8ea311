// Where the profile folder is, and that no file name reaches outside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/kernel.h"
#include "platform/port.h"
#include "tests/kernel/temp_profile.h"
#include "tests/suite/saved_environment.h"

using namespace win;

namespace {

class ProfileDir : public TempProfile {
protected:
    void SetUp() override {
        TempProfile::SetUp();
        // An empty folder lifts the override, which would otherwise win over the environment
        // variables these tests set. It has to come after the base SetUp.
        port::SetProfileDir("");
        unsetenv("KORVANE_PROFILE_DIR");
        unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", (root_ + "/home").c_str(), 1);
    }
    // As a member it is constructed before SetUp changes the three variables and destroyed only
    // after TearDown.
    SavedEnvironment environment_{"KORVANE_PROFILE_DIR", "XDG_CONFIG_HOME", "HOME"};
};

// Goes from the weakest source to the strongest and leaves the weaker ones set, so each new result
// proves that the later source wins. HOME and XDG_CONFIG_HOME get the program's folder name
// appended; the variable and the forced folder are taken as they are.
TEST_F(ProfileDir, Precedence) {
    EXPECT_EQ(port::ProfileDir(), root_ + "/home/.config/korvane");
    setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not absolute: ignored
    EXPECT_EQ(port::ProfileDir(), root_ + "/home/.config/korvane");
    setenv("XDG_CONFIG_HOME", (root_ + "/xdg").c_str(), 1);
    EXPECT_EQ(port::ProfileDir(), root_ + "/xdg/korvane");
    setenv("KORVANE_PROFILE_DIR", (root_ + "/own").c_str(), 1);
    EXPECT_EQ(port::ProfileDir(), root_ + "/own");
    port::SetProfileDir(root_ + "/forced");
    EXPECT_EQ(port::ProfileDir(), root_ + "/forced");
    port::SetProfileDir("");
    EXPECT_EQ(port::ProfileDir(), root_ + "/own");
}

TEST_F(ProfileDir, FirstWriteCreatesTheMissingFolders) {
    setenv("XDG_CONFIG_HOME", (root_ + "/xdg/deeper").c_str(), 1);
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "v", "control.ini"));
    EXPECT_EQ(ModeOf(root_ + "/xdg/deeper/korvane"), 0700u);
    char buf[8];
    GetPrivateProfileString("A", "k", "", buf, sizeof buf, "control.ini");
    EXPECT_STREQ(buf, "v");
}

TEST_F(ProfileDir, NamesThatWouldLeaveTheFolderAreRefused) {
    port::SetProfileDir(dir_);
    PutFile("inside.ini", "[A]\nk=in\n");
    // A decoy with the same section and key: a read that got out would give "out" instead of the
    // default, and a write would change the text compared at the end.
    std::ofstream(root_ + "/outside.ini") << "[A]\nk=out\n";
    const std::string absolute = root_ + "/outside.ini";
    // Staying inside the folder is not enough to be accepted: .hidden.ini and ./inside.ini are
    // refused too, although the latter leads to an existing file.
    const char* names[] = {"../outside.ini", "sub/../../outside.ini", absolute.c_str(), "..", ".", ".hidden.ini",
                           "./inside.ini", "", nullptr};
    for (const char* name : names) {
        char buf[8] = "";
        GetPrivateProfileString("A", "k", "def", buf, sizeof buf, name);
        EXPECT_STREQ(buf, "def") << (name ? name : "(null)");
        EXPECT_EQ(GetPrivateProfileInt("A", "k", 9, name), 9);
        EXPECT_FALSE(WritePrivateProfileString("A", "k", "evil", name)) << (name ? name : "(null)");
    }
    std::ifstream in(absolute);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[A]\nk=out\n");
    EXPECT_FALSE(Exists(root_ + "/evil.ini"));
    // A plain name still works, so the refusals above come from the names and not from an unusable
    // folder.
    char buf[8];
    GetPrivateProfileString("A", "k", "def", buf, sizeof buf, "inside.ini");
    EXPECT_STREQ(buf, "in");
}

}  // namespace

// The platform invents no name of its own: without the program's names it has no folder to use,
// and the variable it would read is only the one it was given.
TEST_F(ProfileDir, OnlyTheNamesGivenAreUsed) {
    port::SetProgramNames({});
    // Set, but no longer a name the platform was given, so it has no effect here or after the next
    // SetProgramNames.
    setenv("KORVANE_PROFILE_DIR", (root_ + "/own").c_str(), 1);
    EXPECT_EQ(port::ProfileDir(), "");
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", "control.ini"));
    port::SetProgramNames({.profileFolder = "other", .profileDirVariable = "OTHER_PROFILE_DIR", .lockFile = ""});
    EXPECT_EQ(port::ProfileDir(), root_ + "/home/.config/other");
    setenv("OTHER_PROFILE_DIR", (root_ + "/elsewhere").c_str(), 1);
    EXPECT_EQ(port::ProfileDir(), root_ + "/elsewhere");
    // The fixture's environment_ does not list this variable, so the test clears it itself.
    unsetenv("OTHER_PROFILE_DIR");
}
