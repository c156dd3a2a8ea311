// The saver's texts and settings: string-table buffers of fixed capacity, fixed texts in the
// module's data, and the profile values read once per run.
#include "host/host.h"
#include "host/module_state.h"
#include "saver/saver.h"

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
const module_state::KeepInitialValues kKept{ProtectionKey, ProfileFile, PasswordSection, PasswordKey,
    MismatchText, ChangePasswordCaption, WrongOldPasswordText, SaverSection, Speed, PasswordProtected};

namespace {
const char kNumberFormat[] = "%d";
}

void LoadSaverStrings() {
    // In the string table's order, each into its own buffer of fixed capacity.
    LoadString(ModuleInstance, 1000, ProtectionKey, sizeof ProtectionKey);
    LoadString(ModuleInstance, 1001, ProfileFile, sizeof ProfileFile);
    LoadString(ModuleInstance, 1002, PasswordSection, sizeof PasswordSection);
    LoadString(ModuleInstance, 1003, PasswordKey, sizeof PasswordKey);
    LoadString(ModuleInstance, 1004, MismatchText, sizeof MismatchText);
    LoadString(ModuleInstance, 1005, ChangePasswordCaption, sizeof ChangePasswordCaption);
    LoadString(ModuleInstance, 1006, WrongOldPasswordText, sizeof WrongOldPasswordText);
}

void ReadSaverSettings() {
    // The profile key and file name come from the string table: LoadSaverStrings runs first.
    Speed = static_cast<WORD>(GetPrivateProfileInt(SaverSection, SpeedKey, 250, ProfileFile));
    PasswordProtected = static_cast<WORD>(GetPrivateProfileInt(SaverSection, ProtectionKey, 0, ProfileFile));
}

void WriteProfileNumber(const char* section, const char* key, int16_t value) {
    char text[8];  // "-32768" and its terminator
    wsprintf(text, kNumberFormat, value);
    WritePrivateProfileString(section, key, text, ProfileFile);
}
