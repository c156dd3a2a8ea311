// The scanner saver: settings and texts, the saver window, intro transitions, the scanning band,
// the configure dialog and the About box.
#pragma once

#include "platform/api.h"

using namespace win;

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
void WriteProfileNumber(const char* section, const char* key, int16_t value);

// ---- Saver window -----------------------------------------------------------------------------
LRESULT SCREENSAVERPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
extern HBITMAP DesktopSnapshot;
extern WORD TimerStarted;
extern WORD FirstEraseSeen;

// ---- Intro transitions ------------------------------------------------------------------------
extern WORD IntroKind;
extern WORD IntroRunning;
extern int16_t IntroStep;
extern WORD WipeStarted;
WORD RunIntroStep(HWND window);
void DrawIntroFrame(HWND window, HDC dc, const RECT& client);

// ---- Scanning band ----------------------------------------------------------------------------
extern int16_t BandStep;
extern int16_t BandTop;
void MoveScanBand(HWND window);

// ---- Configure dialog and About box -----------------------------------------------------------
BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void ShowAboutBox(HWND owner);
BOOL ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
