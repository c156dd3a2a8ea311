// The program's helpers (the locker, korvane-locker, which the program starts; those the locker
// starts in turn) are programs of their own. They are found beside the running program's own file
// when they are there (a build folder, or a copy of one: tests and anyone trying a build run it as
// built), else in the package's folder for them (${libexecdir}/korvane-bitmap6, compiled in).
#pragma once

#include <string>

namespace lock {

// The path of helper `name`, looked for beside `self` (the program's own file) and then in
// `packageDir`; empty, with a one-line `error` naming both places, when neither has it.
std::string FindHelper(const std::string& name, const std::string& self, const std::string& packageDir,
                       std::string& error);

// The program's own file (/proc/self/exe), empty when it cannot be read.
std::string OwnFile();

// The compiled-in folder of the package's helpers.
const char* PackageHelperDir();

}  // namespace lock
