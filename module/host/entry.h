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
