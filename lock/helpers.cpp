/*
 * Finds a helper program by trying two places in turn, the running program's own folder first, and
 * reads the path of that program from /proc.
 */
#include "lock/helpers.h"
#include "platform/messages.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lock {

namespace {

// The regular-file test is needed because a folder can pass X_OK too. stat follows links, so a
// link to a program counts.
bool Runnable(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindHelper(const std::string& name, const std::string& self, const std::string& packageDir,
                       std::string& error) {
    // The slash is kept: "/opt/b/prog" and "helper" give "/opt/b/helper". A `self` without a
    // slash, such as the empty result of OwnFile, skips this place.
    const size_t slash = self.rfind('/');
    std::string beside;
    if (slash != std::string::npos) {
        beside = self.substr(0, slash + 1) + name;
        if (Runnable(beside)) return beside;
    }
    const std::string installed = packageDir + "/" + name;
    if (Runnable(installed)) return installed;
    error = beside.empty() ? win::Fill(win::Tr("the helper {1} is missing (looked for {2})"), {name, installed})
                           : win::Fill(win::Tr("the helper {1} is missing (looked for {2} and {3})"), {name, beside, installed});
    return {};
}

std::string OwnFile() {
    char path[PATH_MAX];
    // readlink writes no ending zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    return std::string(path, static_cast<size_t>(n));
}

const char* PackageHelperDir() { return KORVANE_HELPER_DIR; }

}  // namespace lock
