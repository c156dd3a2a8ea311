// The saver host: start-up, mode selection, the saver window class, the default saver behaviour
// and the F1 filter.
#pragma once

#include "module/host/entry.h"
#include "module/common/common.h"

using namespace win;

// Module-wide state of the host.
extern HOOKPROC HelpFilterInstance;
extern HOOKPROC HelpHook;

WORD CreateSaverWindow(HINSTANCE instance, HINSTANCE previousInstance);
WORD ShowConfigureDialog(HINSTANCE instance, WORD ownedByActiveWindow);
WORD RegisterSaverDialogClasses(HINSTANCE instance);

// Default message handling of the full-screen saver window.
LRESULT SaverDefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
extern POINT PointerBaseline;
extern WORD BaselineTaken;
extern WORD WakeCheckActive;

// The message-filter hook that turns F1 in a dialog into HelpMessage.
LRESULT HELPMESSAGEFILTERHOOKFUNCTION(int16_t code, WPARAM wParam, LPARAM lParam);

// What the saver above the host supplies: its window's procedure and its configure dialog's.
LRESULT SCREENSAVERPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
