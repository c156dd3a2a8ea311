// The locker's reading of the settings: once, through the module's own names, and an unreadable
// profile is an error rather than "no protection".
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "lock/check_delay.h"
#include "lock/settings.h"
#include "password/password.h"
#include "platform/port.h"
#include "resources/resources.h"
#include "tests/kernel/temp_profile.h"

namespace lock {
namespace {

std::string Stored(const char* password) {
    char buffer[kPasswordBufferSize] = {};
    std::strncpy(buffer, password, sizeof buffer - 1);
    NormalizePassword(buffer);
    return buffer;
}

class LockSettingsTest : public TempProfile {
protected:
    void SetUp() override {
        TempProfile::SetUp();
        resources::Install();
    }
    void Write(const std::string& text) { PutFile("control.ini", text); }
};

TEST_F(LockSettingsTest, ProtectionAndPasswordComeFromTheModulesKeys) {
    struct Case {
        std::string profile;
        bool protectedOn;
    };
    const std::string password = "[ScreenSaver]\nPassword=" + Stored("geheim") + "\n";
    const Case cases[] = {
        {"", false},
        {"[Screen Saver.Korvane Dur6]\nPWProtected=1\n" + password, true},
        {"[screen saver.korvane dur6]\npwprotected = 7 \n" + password, true},
        {"[Screen Saver.Korvane Dur6]\nPWProtected=0\n" + password, false},
        {"[Screen Saver.Korvane Dur6]\nPWProtected=x\n" + password, false},
        {"[Screen Saver.Korvane]\nPWProtected=1\n" + password, false},  // the collection's section is not ours
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        Write(c.profile);
        LockSettings s;
        std::string error;
        ASSERT_TRUE(ReadLockSettings(s, error)) << error;
        EXPECT_EQ(s.protectedOn, c.protectedOn);
    }
    LockSettings s;
    std::string error;
    ASSERT_TRUE(ReadLockSettings(s, error));
    EXPECT_TRUE(Accepts(s, "geheim"));
    EXPECT_TRUE(Accepts(s, "GeHeIm")) << "letter case does not count";
    EXPECT_FALSE(Accepts(s, "geheimx"));
    EXPECT_FALSE(Accepts(s, ""));
    EXPECT_FALSE(Accepts(s, "geheimgeheimgeheimgeheim")) << "longer than the prompt takes";
}

TEST_F(LockSettingsTest, AMissingProfileIsNoProtectionAndAnUnreadableOneAnError) {
    LockSettings s;
    std::string error;
    ASSERT_TRUE(ReadLockSettings(s, error));
    EXPECT_FALSE(s.protectedOn);
    EXPECT_TRUE(Accepts(s, "")) << "no stored password: the empty entry, as the prompt has it";
    // A folder where the file should be: there, but not readable as one.
    std::filesystem::create_directories(PathOf("control.ini"));
    EXPECT_FALSE(ReadLockSettings(s, error));
    EXPECT_NE(error.find("control.ini"), std::string::npos) << error;
}

TEST(CheckDelay, GrowsWithFailuresInARowUpToItsCap) {
    struct Case {
        int failures;
        uint64_t ms;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 2000}, Case{5, 2000}, Case{6, 4000}, Case{11, 8000}, Case{16, 16000},
                          Case{21, 30000}, Case{1000, 30000}})
        EXPECT_EQ(CheckDelay::AfterFailures(c.failures), c.ms) << c.failures;
    CheckDelay d;
    EXPECT_EQ(d.NextCheckAt(), 0u);
    d.Failed(100);
    EXPECT_EQ(d.NextCheckAt(), 2100u);
    uint64_t total = 0;
    for (int i = 1; i <= 20; ++i) total += CheckDelay::AfterFailures(i);
    EXPECT_GE(total, 40000u) << "20 wrong passwords take at least 40 s";
}

}  // namespace
}  // namespace lock
