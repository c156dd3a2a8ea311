// Password protection: the stored form, the prompt on wake with its notice, the change dialog.
#pragma once

#include "module/common/common.h"
#include "module/password/matching.h"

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

// ---- Prompt and notice: module-wide state -----------------------------------------------------
extern WORD NoticeShowing;  // 1 while the prompt runs the wrong-password notice
extern WORD NoticeClosing;  // 0 from the notice's initialisation until a command ends it
extern DLGPROC NoticeInstance;

// ---- Change-password dialog: module-wide state ------------------------------------------------
constexpr int16_t kPasswordLimit = 20;                     // characters in a password
constexpr int16_t kPasswordBufferSize = kPasswordLimit + 1;  // and the terminating zero
extern char CurrentStoredPassword[kPasswordBufferSize];  // the stored form when the dialog opened
extern WORD HelpViewerUsed;                              // result of the latest help request
extern HWND OldPasswordEdit;      // 104
extern HWND NewPasswordEdit;      // 105
extern HWND ConfirmPasswordEdit;  // 106
extern HWND ChangeOkButton;       // 1
extern HWND OldPasswordLabel;     // 100
extern HWND NewPasswordLabel;     // 101
extern HWND ConfirmPasswordLabel; // 102

// A copy of typed text or of the stored form for the length of a scope: in a page locked in
// memory (never swapped out) and left out of core files, wiped however the scope is left.
struct Secret {
    char* const text;  // kPasswordBufferSize bytes
    Secret();
    Secret(HWND dialog, int16_t id);
    ~Secret();
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    bool Empty() const { return text[0] == 0; }

private:
    char spare_[kPasswordBufferSize];  // when no locked place is left: wiped all the same
};
// The stored form kept while the change dialog runs, locked likewise.
void LockStoredCopy();
