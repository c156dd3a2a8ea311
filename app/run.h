// Everything the start-up code does after parsing: back end, resources, the previous-instance
// lock, tick counting and frame recording, then SaverWinMain.
#pragma once

#include <memory>
#include <string>

#include "app/options.h"
#include "platform/backend/backend.h"

namespace app {

// The whole program: parses argv, reports bad input, runs, returns the exit code.
int Main(int argc, char** argv);

// Seeds the random numbers and sets the profile folder when the options say so.
void ApplySettings(const Options& options);

// Makes the back end that `options` asks for. nullptr with a one-line `error` and the exit code
// to end with (2 for bad input, 1 when the display or the grab fails) otherwise.
// `anotherInstance` tells an X11 saver not to cover or grab the screen: the run will end at once.
// `locker`, when not null, is the locker this saver process draws for.
struct LockChannel;
std::unique_ptr<win::backend::Backend> MakeBackend(const Options& options, bool anotherInstance,
                                                   std::string& error, int& exitCode,
                                                   const LockChannel* locker = nullptr);

// Runs SaverWinMain on `backend` with the options' command line, ticks and recording.
int Run(const Options& options, std::unique_ptr<win::backend::Backend> backend, bool anotherInstance);

}  // namespace app
