// Where the previous-instance claims live: a folder named after the lock file, in the runtime
// folder, else in the profile folder. What is kept there, and who answers, is the locker's.
#include <cstdlib>
#include <string>

#include "platform/kernel/port.h"
#include "platform/kernel/profile.h"

namespace win {

std::string port::InstanceClaimFolder() {
    std::string name = port::GetProgramNames().lockFile;
    if (name.empty()) return {};
    // The lock file's name without its ending names the folder, so that no two programs meet there.
    if (constexpr std::string_view kEnding = ".lock"; name.size() > kEnding.size() && name.ends_with(kEnding))
        name.resize(name.size() - kEnding.size());
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::string(runtime) + "/" + name;
    const std::string dir = port::ProfileDir();
    if (dir.empty() || !profile::MakeFolder(dir)) return {};
    return dir + "/" + name;
}

}  // namespace win
