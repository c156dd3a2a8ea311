// The scanner saver: the saver window, intro transitions, the scanning band,
// the configure dialog and the About box.
#pragma once

#include "module/common/common.h"
#include "module/host/host.h"

using namespace win;

// ---- Saver window -----------------------------------------------------------------------------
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
void ShowAboutBox(HWND owner);
BOOL ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
