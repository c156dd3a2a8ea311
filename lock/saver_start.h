// How the locker gets a saver process: the real one is this program again; a test gives one of
// its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lock/child.h"

namespace lock {

class SaverStarter {
public:
    virtual ~SaverStarter() = default;
    // Starts a saver process on the channel's far ends: `control` becomes its descriptor 3,
    // `answers` its 4. The caller closes its copies afterwards. Null when none could be started.
    virtual std::unique_ptr<Child> Start(int control, int answers) = 0;
};

// `program` (a path, or a descriptor of the file) with the command line `argv`, and
// `lockFdVariable`=3 in place of any value of it in the environment.
class ExecStarter : public SaverStarter {
public:
    ExecStarter(Program program, std::vector<std::string> argv, std::string lockFdVariable)
        : program_(std::move(program)), argv_(std::move(argv)), variable_(std::move(lockFdVariable)) {}
    std::unique_ptr<Child> Start(int control, int answers) override;

private:
    Program program_;
    std::vector<std::string> argv_;
    std::string variable_;
};

}  // namespace lock
