#include "app/unlock.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "platform/kernel.h"
#include "platform/profile_snapshot.h"

namespace app {

namespace {

// The module's profile file (its string 1001), which the program's section shares.
constexpr char kProfileFile[] = "control.ini";

bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool ChosenUnlock(const Options& options, Unlock& unlock, std::string& warning, std::string& error) {
    unlock = Unlock::Shared;
    if (options.unlock) {
        unlock = *options.unlock;
        return true;
    }
    win::ProfileSnapshot profile;
    if (!profile.Read(kProfileFile, error)) return false;
    char value[16] = {};
    profile.GetString(kProgramSection, kUnlockKey, "", value, sizeof value);
    if (!*value || win::lstrcmpi(value, "shared") == 0) return true;
    unlock = Unlock::Account;
    if (win::lstrcmpi(value, "account") != 0)
        warning = std::string("[") + kProgramSection + "] " + kUnlockKey + "=" + value +
                  " in the profile is neither account nor shared; only the account's password ends the lock";
    return true;
}

std::string AccountUnlockProblem(const std::string& helper) {
    if (helper.empty()) return "--unlock=account: the password helper korvane-auth is not installed";
    // Under libpam-wrapper (tests) PAM reads its own folder of services and nothing else.
    const char* wrapped = std::getenv("PAM_WRAPPER");
    const char* dir = std::getenv("PAM_WRAPPER_SERVICE_DIR");
    if (wrapped && std::strcmp(wrapped, "1") == 0 && dir && *dir) {
        if (IsFile(std::string(dir) + "/" + kPamService)) return {};
    } else {
        for (const char* folder : {"/etc/pam.d/", "/usr/lib/pam.d/"})
            if (IsFile(folder + std::string(kPamService))) return {};
    }
    return std::string("--unlock=account: the PAM service file /etc/pam.d/") + kPamService + " is missing";
}

}  // namespace app
