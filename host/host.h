// The saver host: start-up, mode selection, the saver window class, the default saver behaviour
// and the F1 filter.
#pragma once

#include "host/launch_mode.h"
#include "platform/api.h"

using namespace win;

// Module-wide state of the host.
extern HINSTANCE ModuleInstance;
extern HWND SaverWindow;
extern UINT HelpMessage;
extern HOOKPROC HelpFilterInstance;
extern HOOKPROC HelpHook;

int16_t SaverWinMain(HINSTANCE instance, HINSTANCE previousInstance, const char* commandLine, int16_t showCommand);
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
