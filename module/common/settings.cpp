// The module's instance and help message; the saver's texts and settings: string-table buffers of
// fixed capacity, fixed texts in the module's data, and the profile values read once per run.
#include "module/common/common.h"
#include "module/common/module_state.h"
#include "module/common/settings.h"
#include "platform/profile_snapshot.h"

HINSTANCE ModuleInstance = 0;
UINT HelpMessage = 0;

char ProtectionKey[22];
char ProfileFile[13];
char PasswordSection[22];
char PasswordKey[16];
char MismatchText[255];
char ChangePasswordCaption[30];
char WrongOldPasswordText[255];
char SaverSection[40];  // filled by SaverWinMain from string 1007 before either mode begins

const char CollectionSection[] = "Screen Saver.Korvane";
const char IntroKey[] = "introType";
const char SpeedKey[] = "Speed";
const char SaverTitle[40] = "KORVANE BITMAP 6";
const char HelpFileName[14] = "";
const char NoHelpText[256] = "";

WORD Speed;
WORD PasswordProtected;
const module_state::KeepInitialValues kKept{ModuleInstance, HelpMessage, ProtectionKey, ProfileFile, PasswordSection, PasswordKey,
    MismatchText, ChangePasswordCaption, WrongOldPasswordText, SaverSection, Speed, PasswordProtected};

namespace {
const char kNumberFormat[] = "%d";
// String ids of the names the settings are kept under (the section's, 1007, SaverWinMain loads).
constexpr UINT kProtectionKeyId = 1000, kProfileFileId = 1001, kPasswordSectionId = 1002, kPasswordKeyId = 1003,
               kSaverSectionId = 1007;
constexpr int16_t kDefaultSpeed = 250;
}

void LoadSaverStrings() {
    // In the string table's order, each into its own buffer of fixed capacity.
    LoadString(ModuleInstance, kProtectionKeyId, ProtectionKey, sizeof ProtectionKey);
    LoadString(ModuleInstance, kProfileFileId, ProfileFile, sizeof ProfileFile);
    LoadString(ModuleInstance, kPasswordSectionId, PasswordSection, sizeof PasswordSection);
    LoadString(ModuleInstance, kPasswordKeyId, PasswordKey, sizeof PasswordKey);
    LoadString(ModuleInstance, 1004, MismatchText, sizeof MismatchText);
    LoadString(ModuleInstance, 1005, ChangePasswordCaption, sizeof ChangePasswordCaption);
    LoadString(ModuleInstance, 1006, WrongOldPasswordText, sizeof WrongOldPasswordText);
}

void ReadSaverSettings() {
    // The profile key and file name come from the string table: LoadSaverStrings runs first.
    Speed = static_cast<WORD>(GetPrivateProfileInt(SaverSection, SpeedKey, kDefaultSpeed, ProfileFile));
    PasswordProtected = static_cast<WORD>(GetPrivateProfileInt(SaverSection, ProtectionKey, 0, ProfileFile));
}

BOOL WriteProfileNumber(const char* section, const char* key, int16_t value) {
    char text[8];  // "-32768" and its terminator
    wsprintf(text, kNumberFormat, value);
    return WritePrivateProfileString(section, key, text, ProfileFile);
}

namespace module {

bool ReadSettings(HINSTANCE instance, Settings& out, std::string& error) {
    out = Settings{};
    // The same names, keys and defaults as a run's LoadSaverStrings, ReadSaverSettings and the
    // prompt, in buffers of the same sizes, so that the value cuts where the module cuts; the
    // module's own variables are left alone.
    char file[sizeof ProfileFile], section[sizeof SaverSection], protectionKey[sizeof ProtectionKey],
        passwordSection[sizeof PasswordSection], passwordKey[sizeof PasswordKey];
    LoadString(instance, kProfileFileId, file, sizeof file);
    LoadString(instance, kSaverSectionId, section, sizeof section);
    LoadString(instance, kProtectionKeyId, protectionKey, sizeof protectionKey);
    LoadString(instance, kPasswordSectionId, passwordSection, sizeof passwordSection);
    LoadString(instance, kPasswordKeyId, passwordKey, sizeof passwordKey);
    ProfileSnapshot profile;
    if (!profile.Read(file, error)) return false;
    out.speed = static_cast<uint16_t>(profile.GetInt(section, SpeedKey, kDefaultSpeed));
    out.protectedOn = profile.GetInt(section, protectionKey, 0) != 0;
    profile.GetString(passwordSection, passwordKey, "", out.stored, sizeof out.stored);
    return true;
}

}  // namespace module
