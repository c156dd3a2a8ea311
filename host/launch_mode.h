// What the command line asks of the module: the saver, or the configure dialog owned by the
// active window or by none. Decided here once; the start-up code asks the same question.
#pragma once

enum class LaunchMode { Saver, ConfigureOwned, ConfigureUnowned };

// The whole command line must equal one of the switches, letter case aside: "/s", "-s" or "s"
// for the saver, "/c", "-c" or "c" for the owned dialog; anything else, null included, gives the
// unowned dialog.
LaunchMode SelectLaunchMode(const char* commandLine);
