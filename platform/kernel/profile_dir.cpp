// Where profile files live, and the rule that keeps every name inside that folder.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/kernel/port.h"
#include "platform/kernel/profile.h"
#include "platform/state.h"

namespace win {

namespace {

struct ProfileSettings {
    // Holds no value unless a non-empty folder was set, so ProfileDir can return it without a
    // further check.
    std::optional<std::string> overrideDir;
    port::ProgramNames names;
};
ProfileSettings& S() { return platform_state::Setting<ProfileSettings>(); }

// An unset variable and an empty one both come back as an empty string, so callers only test
// empty().
std::string FromEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The password database is asked only when HOME is unset or empty.
std::string HomeDir() {
    std::string home = FromEnv("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

}  // namespace

void port::SetProgramNames(ProgramNames given) { S().names = std::move(given); }

const port::ProgramNames& port::GetProgramNames() { return S().names; }

void port::SetProfileDir(const std::string& dir) {
    if (dir.empty())
        S().overrideDir.reset();
    else
        S().overrideDir = dir;
}

// The environment is read again on each call. The profile variable's folder is taken as it stands,
// even a relative one.
std::string port::ProfileDir() {
    const ProfileSettings& s = S();
    if (s.overrideDir) return *s.overrideDir;
    const port::ProgramNames& names = s.names;
    if (!names.profileDirVariable.empty())
        if (std::string dir = FromEnv(names.profileDirVariable.c_str()); !dir.empty()) return dir;
    // Without a folder name the result is empty, not the bare configuration folder.
    if (names.profileFolder.empty()) return {};
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
    if (std::string xdg = FromEnv("XDG_CONFIG_HOME"); !xdg.empty() && xdg[0] == '/')
        return xdg + "/" + names.profileFolder;
    if (std::string home = HomeDir(); !home.empty()) return home + "/.config/" + names.profileFolder;
    return {};
}

namespace profile {

// The name must be non-empty before name[0] is read. ".." is refused anywhere, so "a..b" fails
// too.
std::optional<std::string> ResolvePath(const char* file) {
    if (!file || !*file) return std::nullopt;
    const std::string_view name(file);
    // Hidden names are refused too: the store keeps its lock and temporary files under them.
    if (name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos || name[0] == '.')
        return std::nullopt;
    const std::string dir = port::ProfileDir();
    if (dir.empty()) return std::nullopt;
    return dir + "/" + std::string(name);
}

// Works from the top down by recursion: for "/a/b/c" with only "/a" present, the inner call makes
// "/a/b", then this one makes "/a/b/c".
bool MakeFolder(const std::string& dir) {
    if (dir.empty()) return false;
    struct stat st{};
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t slash = dir.find_last_of('/');
    // A slash at position 0 has only the root above it, which ends the recursion.
    if (slash != std::string::npos && slash > 0 && !MakeFolder(dir.substr(0, slash))) return false;
    // EEXIST covers another program making the folder since the stat, and a trailing slash: for
    // "/a/b/" the inner call has already made "/a/b".
    return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace profile

}  // namespace win
