// The saver's texts and settings: what the string table fills in, what the profile gives when it
// is missing or odd, and what a number write leaves of the rest of the file.
#include <cstring>

#include "saver_fixture.h"

namespace {

using saver_test::SaverTest;

// Every test starts with the platform running and SaverSection already loaded from string 1007.
// The tests then call LoadSaverStrings before they touch the profile, because the section and key
// names they pass on, such as SpeedKey, are module variables and not literals.
class SettingsTest : public SaverTest {
protected:
    void SetUp() override {
        StartPlatform(160, 128);
        ModuleInstance = 1;
        LoadString(ModuleInstance, 1007, SaverSection, sizeof SaverSection);
    }
};

TEST_F(SettingsTest, StringsFillTheirBuffers) {
    LoadSaverStrings();
    struct Case {
        const char* buffer;
        const char* text;
    };
    // The literals are split after \xFC because a hex escape takes in every hex digit that
    // follows: "\xFCberein" would read b and e as part of the number, and "\xFCfen" would read f
    // and e. "\xC4ndere" needs no split, since n is not a hex digit.
    const Case cases[] = {
        {ProtectionKey, "PWProtected"},
        {ProfileFile, "control.ini"},
        {PasswordSection, "ScreenSaver"},
        {PasswordKey, "Password"},
        {MismatchText,
         "Das neue Kennwort und die Kontrolleingabe stimmen nicht \xFC" "berein.\n\nVersuchen Sie es erneut."},
        {ChangePasswordCaption, "\xC4ndere Kennwort..."},
        {WrongOldPasswordText,
         "Das alte Kennwort stimmt nicht.\n\nPr\xFC" "fen Sie die Eingabe und versuchen Sie es erneut."},
        {SaverSection, "Screen Saver.Korvane Dur6"},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.buffer, c.text);
    EXPECT_STREQ(SaverTitle, "KORVANE BITMAP 6");
    EXPECT_STREQ(CollectionSection, "Screen Saver.Korvane");
    EXPECT_STREQ(HelpFileName, "");
    EXPECT_STREQ(NoHelpText, "");
}

TEST_F(SettingsTest, MissingFileGivesDefaultsAndCreatesNothing) {
    LoadSaverStrings();
    // Both variables start away from their defaults, so the 250 and 0 below can only come from the
    // read.
    Speed = 1;
    PasswordProtected = 1;
    ReadSaverSettings();
    EXPECT_EQ(Speed, 250);
    EXPECT_EQ(PasswordProtected, 0);
    EXPECT_FALSE(std::filesystem::exists(ProfilePath()));
}

TEST_F(SettingsTest, ValuesAreReadAsSixteenBitsFromTheSaversOwnSection) {
    struct Case {
        const char* speed;
        const char* protection;
        WORD wantSpeed;
        WORD wantProtection;
    };
    // 40000 and -25536 are the same sixteen bits (40000 - 65536 = -25536), so both texts must give
    // the WORD 40000. The protection value is not reduced to 0 or 1: 5 stays 5, and -1 becomes
    // 0xFFFF.
    const Case cases[] = {
        {"40000", "5", 40000, 5},
        {"-25536", "1", 40000, 1},
        {"0", "0", 0, 0},
        {"1000", "-1", 1000, 0xFFFF},
    };
    LoadSaverStrings();
    for (const Case& c : cases) {
        WriteSetting("Screen Saver.Korvane Dur6", "Speed", c.speed);
        WriteSetting("Screen Saver.Korvane Dur6", "PWProtected", c.protection);
        ReadSaverSettings();
        EXPECT_EQ(Speed, c.wantSpeed) << c.speed;
        EXPECT_EQ(PasswordProtected, c.wantProtection) << c.protection;
    }
}

TEST_F(SettingsTest, SpeedInTheCollectionSectionHasNoEffect) {
    LoadSaverStrings();
    // This section's name is the beginning of the saver's own section name, so a lookup that
    // matched only a prefix would wrongly return 1000.
    WriteSetting("Screen Saver.Korvane", "Speed", "1000");
    ReadSaverSettings();
    EXPECT_EQ(Speed, 250);
}

TEST_F(SettingsTest, NumbersAreWrittenAsSignedSixteenBitText) {
    LoadSaverStrings();
    struct Case {
        int16_t value;
        const char* text;
    };
    const Case cases[] = {{static_cast<int16_t>(40000), "-25536"}, {0, "0"}, {-1, "-1"}, {250, "250"},
                          {32767, "32767"}, {-32768, "-32768"}};
    for (const Case& c : cases) {
        WriteProfileNumber(SaverSection, SpeedKey, c.value);
        char text[16];
        // With an empty default, a key that was never written fails the comparison below.
        GetPrivateProfileString(SaverSection, SpeedKey, "", text, sizeof text, "control.ini");
        EXPECT_STREQ(text, c.text);
    }
    // The last case left "-32768" in the file. Read back as a WORD it is 32768, the same bits.
    ReadSaverSettings();
    EXPECT_EQ(Speed, static_cast<WORD>(-32768));
}

TEST_F(SettingsTest, NumberWriteKeepsTheRestOfTheFile) {
    LoadSaverStrings();
    // The saver's section is in lower case here, so the write must find it whatever the case and
    // not append a second one. The comment, the blank line and the unpaired quotes in the password
    // must come through unchanged.
    const std::string before =
        "; shared by the collection\n"
        "[Screen Saver.Korvane]\n"
        "introType=4\n"
        "\n"
        "[screen saver.korvane dur6]\n"
        "Speed=100\n"
        "PWProtected=1\n"
        "[ScreenSaver]\n"
        "Password='ABC\"\n";
    WriteProfileText(before);
    WriteProfileNumber(SaverSection, SpeedKey, 500);
    std::string expected = before;
    // 9 is the length of "Speed=100"; the 11 further down is that of "introType=4".
    expected.replace(expected.find("Speed=100"), 9, "Speed=500");
    EXPECT_EQ(ProfileText(), expected);

    WriteProfileNumber(CollectionSection, IntroKey, -1);
    expected.replace(expected.find("introType=4"), 11, "introType=-1");
    EXPECT_EQ(ProfileText(), expected);
}

}  // namespace
