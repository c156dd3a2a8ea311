// Password protection: the stored form, the prompt on wake with its notice, the change dialog.
#pragma once

#include "platform/api.h"

using namespace win;

// The fixed character mixed into the first position of each scramble pass. Stored passwords
// depend on it: never change it.
extern const BYTE ScrambleFiller;

BOOL XorIfStorable(BYTE& b, int16_t key);
void ScramblePassword(char* text);
void NormalizePassword(char* text);

// 1 when the saver may close, 0 when it must keep running.
WORD CheckPasswordOnWake(HWND saverWindow);

BOOL DLGGETPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DLGINVALIDPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DLGCHANGEPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
