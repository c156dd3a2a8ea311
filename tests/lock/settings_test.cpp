// The locker's own reading of its three settings against the module's: the same files give the
// same protection, stored form and tick interval, and the same refusal of a file that is there
// but cannot be read.
#include "lock/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "module/module.h"
#include "tests/kernel/temp_profile.h"

namespace {

class LockerSettingsTest : public TempProfile {
protected:
    void SetUp() override {
        TempProfile::SetUp();
        resources::Install();
    }
    // Both readers over the profile folder as it is now.
    void ExpectSameAnswers() {
        module::Settings theirs;
        lock::Settings ours;
        std::string theirError, ourError;
        const bool theyRead = module::ReadSettings(1, theirs, theirError);
        const bool weRead = lock::ReadSettings(dir_, ours, ourError);
        ASSERT_EQ(weRead, theyRead) << ourError << " / " << theirError;
        EXPECT_EQ(ourError, theirError);
        if (!weRead) return;
        EXPECT_EQ(ours.protectedOn, theirs.protectedOn);
        EXPECT_EQ(ours.speed, theirs.speed);
        EXPECT_EQ(std::string(ours.stored), std::string(theirs.stored));
        EXPECT_EQ(std::memcmp(ours.stored, theirs.stored, sizeof ours.stored), 0);
    }
};

TEST_F(LockerSettingsTest, GivesTheModulesAnswersOnTheSameFiles) {
    const std::string saver = "[Screen Saver.Korvane Dur6]\n";
    const std::string cases[] = {
        // Nothing there, or nothing of ours.
        "",
        "\n\n   \n",
        "[Screen Saver.Korvane]\nPWProtected=1\nSpeed=10\n",
        "PWProtected=1\nSpeed=10\n[ScreenSaver]\n",  // keys before any section
        // Protection and speed, plain and odd.
        saver + "PWProtected=1\nSpeed=40\n",
        saver + "PWProtected=0\nSpeed=0\n",
        saver + "PWProtected=5\nSpeed=-1\n",
        saver + "PWProtected=abc\nSpeed=\n",
        saver + "PWProtected=-\nSpeed=+5\n",
        saver + "PWProtected=1x\nSpeed=70000\n",
        saver + "PWProtected=-0\nSpeed=-32769\n",
        saver + "PWProtected = 1 \nSpeed\t=\t 33\t\n",
        saver + ";PWProtected=1\n# Speed=5\n",
        saver + "PWProtected\nSpeed 40\n",
        saver + "PWProtected=65536\n",
        // Letter case, blanks in names, line ends.
        "[screen saver.korvane dur6]\npwprotected=1\nSPEED=7\n",
        "  [ Screen Saver.Korvane Dur6 ]  \r\nPWProtected=1\r\nSpeed=9\r\n",
        saver + "PWProtected=1\rSpeed=9\r",
        "[Screen Saver.Korvane Dur6] trailing words\nPWProtected=1\n",
        "[Screen Saver.Korvane Dur6\nPWProtected=1\n",
        // Duplicates: the first section and the first key count.
        saver + "PWProtected=0\nPWProtected=1\n",
        saver + "Speed=20\n[Other]\nx=1\n" + saver + "PWProtected=1\nSpeed=30\n",
        // The stored form: bytes as they stand, quotes kept, cut at 20 bytes and at a zero byte.
        "[ScreenSaver]\nPassword=GEHEIH\n",
        "[ScreenSaver]\nPassword=\"quoted\"\n",
        "[ScreenSaver]\nPassword='single'\n",
        "[ScreenSaver]\nPassword=  two words  \n",
        "[ScreenSaver]\nPassword=\n",
        "[ScreenSaver]\nPassword=ABCDEFGHIJKLMNOPQRSTUVWXYZ\n",
        "[ScreenSaver]\nPassword=\xe4\xf6\xfc\x91\x92\xa0\n",
        std::string("[ScreenSaver]\nPassword=AB\0CD\n", 29),
        "[screensaver]\npassword=lower\n[ScreenSaver]\nPassword=second\n",
        "[ScreenSaver]\nPassword=first\nPassword=second\n",
        "[ScreenSaver]\nPassword=a=b=c\n",
        "[ScreenSaver]\r\nPassword=crlf\r\n" + saver + "PWProtected=1",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(::testing::PrintToString(text));
        PutFile("control.ini", text);
        ExpectSameAnswers();
    }
}

TEST_F(LockerSettingsTest, RefusesWhatTheModuleRefusesAndReadsAMissingFileAsDefaults) {
    ExpectSameAnswers();  // no folder yet
    std::filesystem::create_directories(dir_);
    ExpectSameAnswers();  // a folder without the file
    // There, but not a file to read: a folder, then a FIFO (which must not hang the reader).
    std::filesystem::create_directories(PathOf("control.ini"));
    ExpectSameAnswers();
    std::filesystem::remove(PathOf("control.ini"));
    ASSERT_EQ(mkfifo(PathOf("control.ini").c_str(), 0600), 0);
    ExpectSameAnswers();
    lock::Settings s;
    std::string error;
    EXPECT_FALSE(lock::ReadSettings(dir_, s, error));
    EXPECT_NE(error.find("control.ini"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST_F(LockerSettingsTest, NoKnownFolderIsEveryDefault) {
    lock::Settings s;
    s.protectedOn = true, s.speed = 1, s.stored[0] = 'x';
    std::string error;
    ASSERT_TRUE(lock::ReadSettings("", s, error));
    EXPECT_FALSE(s.protectedOn);
    EXPECT_EQ(s.speed, 250);
    EXPECT_EQ(s.stored[0], 0);
}

}  // namespace

namespace {

// The program's own choice of what ends a lock, [korvane-bitmap6] Unlock.
TEST_F(LockerSettingsTest, TheProgramsUnlockChoiceIsReadStrictestFirst) {
    struct Case {
        const char* file;
        bool account, unclear;
    };
    const Case cases[] = {
        {"", false, false},
        {"[korvane-bitmap6]\nUnlock=shared\n", false, false},
        {"[korvane-bitmap6]\nUnlock=\n", false, false},
        {"[KORVANE-BITMAP6]\nunlock = Account\n", true, false},
        {"[korvane-bitmap6]\nUnlock=acount\n", true, true},  // a typo locks harder, not softer
        {"[Screen Saver.Korvane Dur6]\nUnlock=account\n", false, false},  // only the program's section
    };
    for (const Case& c : cases) {
        PutFile("control.ini", c.file);
        lock::Settings s;
        std::string error;
        ASSERT_TRUE(lock::ReadSettings(dir_, s, error)) << error;
        EXPECT_EQ(s.accountUnlock, c.account) << c.file;
        EXPECT_EQ(s.unlockUnclear, c.unclear) << c.file;
    }
}

}  // namespace
