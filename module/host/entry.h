// The module's entry, as its caller sees it: what the command line asks of it, the call that
// runs it, and the saver window while one stands.
#pragma once

#include <cstdint>

#include "platform/types.h"

enum class LaunchMode { Saver, ConfigureOwned, ConfigureUnowned };

// The whole command line must equal one of the switches, letter case aside: "/s", "-s" or "s"
// for the saver, "/c", "-c" or "c" for the owned dialog; anything else, null included, gives the
// unowned dialog. Decided here once; the start-up code asks the same question.
LaunchMode SelectLaunchMode(const char* commandLine);

int16_t SaverWinMain(win::HINSTANCE instance, win::HINSTANCE previousInstance, const char* commandLine,
                     int16_t showCommand);

// The full-screen saver window, 0 while none stands.
extern win::HWND SaverWindow;

// Closes the saver window as a passed wake check closes it, for an end that the run decides
// itself (its tick count, a terminating signal): the window's going deactivates it, which must
// not start a wake check (a password prompt owned by a window being destroyed, waiting for input
// that the end of the run will never bring). False when no saver window stands.
bool CloseSaverWindow();
