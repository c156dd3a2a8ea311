/*
 * Builds the child's environment from this process's own, then spawns the program with it.
 */
#include "lock/saver_start.h"

#include <cstring>

extern char** environ;

namespace lock {

std::unique_ptr<Child> ExecStarter::Start(int control, int answers) {
    std::vector<std::string> env;
    const std::string prefix = variable_ + "=";
    // The prefix ends in "=", so a longer name that begins alike is kept.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) env.emplace_back(*e);
    env.push_back(prefix + "3");
    return Spawn(program_, argv_, env, {control, answers});
}

}  // namespace lock
