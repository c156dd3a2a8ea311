// The module's settings as one value: read through the module's own names, and an unreadable
// profile an error rather than "no protection".
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "module/module.h"
#include "module/password/password.h"
#include "tests/kernel/temp_profile.h"

namespace {

std::string Stored(const char* password) {
    char buffer[kPasswordBufferSize] = {};
    std::strncpy(buffer, password, sizeof buffer - 1);
    NormalizePassword(buffer);
    return buffer;
}

class SettingsValueTest : public TempProfile {
protected:
    void SetUp() override {
        TempProfile::SetUp();
        resources::Install();
    }
    void Write(const std::string& text) { PutFile("control.ini", text); }
};

TEST_F(SettingsValueTest, ProtectionSpeedAndPasswordComeFromTheModulesKeys) {
    struct Case {
        std::string profile;
        bool protectedOn;
        uint16_t speed = 250;
    };
    const std::string password = "[ScreenSaver]\nPassword=" + Stored("geheim") + "\n";
    const Case cases[] = {
        {"", false},
        {"[Screen Saver.Korvane Dur6]\nSpeed=40\n", false, 40},
        {"[Screen Saver.Korvane Dur6]\nSpeed=-1\n", false, 65535},  // as the saver's timer is asked for it
        {"[Screen Saver.Korvane Dur6]\nPWProtected=1\n" + password, true},
        {"[screen saver.korvane dur6]\npwprotected = 7 \n" + password, true},
        {"[Screen Saver.Korvane Dur6]\nPWProtected=0\n" + password, false},
        {"[Screen Saver.Korvane Dur6]\nPWProtected=x\n" + password, false},
        {"[Screen Saver.Korvane]\nPWProtected=1\n" + password, false},  // the collection's section is not ours
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        Write(c.profile);
        module::Settings s;
        std::string error;
        ASSERT_TRUE(module::ReadSettings(1, s, error)) << error;
        EXPECT_EQ(s.protectedOn, c.protectedOn);
        EXPECT_EQ(s.speed, c.speed);
    }
    // The last profile above holds the password.
    module::Settings s;
    std::string error;
    ASSERT_TRUE(module::ReadSettings(1, s, error));
    EXPECT_TRUE(PasswordMatches(s.stored, "geheim"));
    EXPECT_TRUE(PasswordMatches(s.stored, "GeHeIm")) << "letter case does not count";
    EXPECT_FALSE(PasswordMatches(s.stored, "geheimx"));
    EXPECT_FALSE(PasswordMatches(s.stored, ""));
    EXPECT_FALSE(PasswordMatches(s.stored, "geheimgeheimgeheimgeheim")) << "longer than the prompt takes";
}

TEST_F(SettingsValueTest, AMissingProfileIsNoProtectionAndAnUnreadableOneAnError) {
    module::Settings s;
    std::string error;
    ASSERT_TRUE(module::ReadSettings(1, s, error));
    EXPECT_FALSE(s.protectedOn);
    EXPECT_TRUE(PasswordMatches(s.stored, "")) << "no stored password: the empty entry, as the prompt has it";
    // A folder where the file should be: there, but not readable as one.
    std::filesystem::create_directories(PathOf("control.ini"));
    EXPECT_FALSE(module::ReadSettings(1, s, error));
    EXPECT_NE(error.find("control.ini"), std::string::npos) << error;
}

}  // namespace
