// What every part of the module shares: the module's instance and help message, the saver's
// settings and texts. The parts above (spin arrow, password, host, saver) include it; it includes
// none of them.
#pragma once

#include "platform/api.h"

using namespace win;

extern HINSTANCE ModuleInstance;
extern UINT HelpMessage;

// ---- Settings and texts -----------------------------------------------------------------------
extern char ProtectionKey[22];    // "PWProtected"
extern char ProfileFile[13];      // "control.ini"
extern char PasswordSection[22];  // "ScreenSaver"
extern char PasswordKey[16];      // "Password"
extern char MismatchText[255];
extern char ChangePasswordCaption[30];
extern char WrongOldPasswordText[255];
extern char SaverSection[40];     // "Screen Saver.Korvane Dur6", loaded at start-up
extern const char CollectionSection[];  // "Screen Saver.Korvane"
extern const char IntroKey[];           // "introType"
extern const char SpeedKey[];           // "Speed"
extern const char SaverTitle[40];
extern const char HelpFileName[14];
extern const char NoHelpText[256];

extern WORD Speed;
extern WORD PasswordProtected;

void LoadSaverStrings();
void ReadSaverSettings();
// The write's result, which the module's own callers do not look at.
BOOL WriteProfileNumber(const char* section, const char* key, int16_t value);
