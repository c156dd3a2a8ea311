// Everything the start-up code does after parsing: back end, resources, the previous-instance
// lock, tick counting and frame recording, then SaverWinMain.
#pragma once

#include <memory>
#include <string>

#include "app/options.h"
#include "module/module.h"
#include "platform/backend/backend.h"

namespace app {

// The whole program: parses argv, reports bad input, runs, returns the exit code.
int Main(int argc, char** argv);

// Seeds the random numbers and sets the profile folder when the options say so.
void ApplySettings(const Options& options);

// Opens the back end that `options` asks for (backends.h), nothing covered yet. nullptr with a
// one-line `error` and the exit code to end with (2 for bad input and for a recording that may
// not fit into its folder's free space, 1 when the display fails) otherwise.
// `lock`: password protection is on, so a saver run must hold all input before it covers.
// `speed`: the saver's tick interval as its settings give it, for the recording's room.
std::unique_ptr<win::backend::Backend> MakeBackend(const Options& options, std::string& error, int& exitCode,
                                                   bool lock = false, uint16_t speed = module::Settings{}.speed);

// Starts the platform on `backend`, in saver mode covering the screen (unless `anotherInstance`:
// that run ends at once and must not take the screen), and runs SaverWinMain with the options'
// command line, ticks and recording. When the screen cannot be covered, prints why and ends with 1.
// `underLocker`: the saver process's run, whose recording stops on a write error instead of
// ending the run.
int Run(const Options& options, std::unique_ptr<win::backend::Backend> backend, bool anotherInstance,
        bool underLocker = false);

}  // namespace app
