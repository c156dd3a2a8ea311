// The wake check while protection cannot be prompted for: only a zero flag lets the saver close.
#include <gtest/gtest.h>

#include <string>

#include "password/password.h"
#include "saver/saver.h"
#include "tests/kernel/temp_profile.h"

namespace {

// Runs CheckPasswordOnWake against a profile file that the tests write themselves. SetUp names the
// section, key and file in the saver's globals once the base fixture is ready. A result of 1 lets
// the saver close and 0 keeps it running.
class WakeCheck : public TempProfile {
protected:
    void SetUp() override {
        TempProfile::SetUp();
        lstrcpy(SaverSection, "Screen Saver.Korvane Dur6");
        lstrcpy(ProtectionKey, "PWProtected");
        lstrcpy(ProfileFile, "control.ini");
    }
};

TEST_F(WakeCheck, MissingFileLetsTheSaverClose) { EXPECT_EQ(CheckPasswordOnWake(0), 1); }

TEST_F(WakeCheck, FlagDecides) {
    // Any number but zero protects, so 5 and -1 give 0 just as 1 does.
    const std::pair<const char*, WORD> cases[] = {{"0", 1}, {"1", 0}, {"5", 0}, {"-1", 0}};
    for (const auto& [flag, expected] : cases) {
        PutFile("control.ini", std::string("[Screen Saver.Korvane Dur6]\nPWProtected=") + flag + "\n");
        EXPECT_EQ(CheckPasswordOnWake(0), expected) << flag;
    }
}

TEST_F(WakeCheck, ReadsTheFlagAgainAtEveryAttempt) {
    PutFile("control.ini", "[Screen Saver.Korvane Dur6]\nPWProtected=0\n");
    EXPECT_EQ(CheckPasswordOnWake(0), 1);
    // A flag remembered from the first call would still give 1 below.
    ASSERT_TRUE(WritePrivateProfileString("Screen Saver.Korvane Dur6", "PWProtected", "1", "control.ini"));
    EXPECT_EQ(CheckPasswordOnWake(0), 0);
}

TEST_F(WakeCheck, FlagInAnotherSectionHasNoEffect) {
    // This section name is a prefix of the configured one, so a lookup by prefix would wrongly
    // find the 1.
    PutFile("control.ini", "[Screen Saver.Korvane]\nPWProtected=1\n");
    EXPECT_EQ(CheckPasswordOnWake(0), 1);
}

}  // namespace
