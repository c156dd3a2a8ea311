#include "lock/settings.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "password/password.h"
#include "platform/api.h"
#include "platform/kernel/profile.h"

namespace lock {

namespace {

// The module's string ids of the names the protection and the password are kept under.
constexpr UINT kProtectionKeyId = 1000, kProfileFileId = 1001, kPasswordSectionId = 1002, kPasswordKeyId = 1003,
               kSaverSectionId = 1007;

std::string Text(UINT id) {
    char buffer[256];
    win::LoadString(1, id, buffer, sizeof buffer);
    return buffer;
}

}  // namespace

bool ReadLockSettings(LockSettings& out, std::string& error) {
    out = LockSettings{};
    const std::string file = Text(kProfileFileId);
    const std::optional<std::string> path = win::profile::ResolvePath(file.c_str());
    if (!path) return true;  // no profile folder: nothing is set, as for the module itself
    win::profile::FileBytes read = win::profile::ReadWholeFile(*path);
    if (read.status == win::profile::FileBytes::Refused) {
        error = "the profile file " + *path + " cannot be used (" + read.reason + "); nothing was covered";
        return false;
    }
    if (read.status != win::profile::FileBytes::Read) return true;
    if (auto v = win::profile::FindValue(read.bytes, Text(kSaverSectionId), Text(kProtectionKeyId)))
        out.protectedOn = win::profile::IntOf(*v, 0) != 0;
    if (auto v = win::profile::FindValue(read.bytes, Text(kPasswordSectionId), Text(kPasswordKeyId))) {
        // Cut where the module's own buffer cuts it, and at a zero byte as a C text is.
        const size_t n = std::min({v->size(), sizeof out.stored - 1, strnlen(v->data(), v->size())});
        std::memcpy(out.stored, v->data(), n);
        out.stored[n] = 0;
    }
    explicit_bzero(read.bytes.data(), read.bytes.size());
    return true;
}

bool Accepts(const LockSettings& settings, const char* typed) {
    // The prompt takes at most 20 bytes: a longer text is nobody's password, not a shorter one's.
    if (!typed || strnlen(typed, kPasswordBufferSize) >= kPasswordBufferSize) return false;
    char entry[kPasswordBufferSize] = {};
    std::strncpy(entry, typed, sizeof entry - 1);
    NormalizePassword(entry);
    const bool match = win::lstrcmpi(settings.stored, entry) == 0;
    explicit_bzero(entry, sizeof entry);
    return match;
}

}  // namespace lock
