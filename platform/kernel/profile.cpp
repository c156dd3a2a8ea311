// GetPrivateProfileInt/String and WritePrivateProfileString over the profile folder's files.
#include <errno.h>

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/kernel.h"
#include "platform/kernel/profile.h"
#include "platform/profile_snapshot.h"
#include "platform/messages.h"

namespace win {

namespace {

// A profile file that is there but cannot be used is said on one line; the caller then goes on
// with the default or without the change, as it always does.
void Report(const std::string& path, const char* message, const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, Fill(message, {path, reason}).c_str());
}

// The value of section/key in `file`, or nothing when the file, section or key is missing.
std::optional<std::string> ReadValue(const char* section, const char* key, const char* file) {
    if (!section || !key) return std::nullopt;
    const std::optional<std::string> path = profile::ResolvePath(file);
    if (!path) return std::nullopt;
    const profile::FileBytes read = profile::ReadWholeFile(*path);
    if (read.status == profile::FileBytes::Refused) Report(*path, Tr("profile file {1} not read: {2}"), read.reason);
    if (read.status != profile::FileBytes::Read) return std::nullopt;
    const std::optional<std::string_view> value = profile::FindValue(read.bytes, section, key);
    if (!value) return std::nullopt;
    return std::string(*value);
}

// A C text ends at its first zero byte, so a value holding one is cut there.
int16_t CopyValue(const std::optional<std::string_view>& value, const char* defaultValue, char* buffer, int16_t size) {
    if (!buffer || size <= 0) return 0;
    const std::string_view text = value ? value->substr(0, value->find('\0')) : (defaultValue ? defaultValue : "");
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    if (n > 0) std::memcpy(buffer, text.data(), n);  // an empty value may have no bytes at all
    buffer[n] = 0;
    return static_cast<int16_t>(n);
}

}  // namespace

UINT GetPrivateProfileInt(const char* section, const char* key, int16_t defaultValue, const char* file) {
    const std::optional<std::string> value = ReadValue(section, key, file);
    return value ? profile::IntOf(*value, defaultValue) : static_cast<UINT>(defaultValue);
}

int16_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                int16_t size, const char* file) {
    if (!buffer || size <= 0) return 0;
    const std::optional<std::string> value = ReadValue(section, key, file);
    return CopyValue(value ? std::optional<std::string_view>(*value) : std::nullopt, defaultValue, buffer, size);
}

ProfileSnapshot::~ProfileSnapshot() { explicit_bzero(bytes_.data(), bytes_.size()); }

bool ProfileSnapshot::Read(const char* file, std::string& error) {
    explicit_bzero(bytes_.data(), bytes_.size());
    bytes_.clear();
    const std::optional<std::string> path = profile::ResolvePath(file);
    if (!path) return true;  // no profile folder: nothing is set
    profile::FileBytes read = profile::ReadWholeFile(*path);
    if (read.status == profile::FileBytes::Refused) {
        error = Fill(Tr("the profile file {1} cannot be used ({2})"), {*path, read.reason});
        return false;
    }
    if (read.status == profile::FileBytes::Read) bytes_.swap(read.bytes);  // no copy of the bytes is left behind
    return true;
}

UINT ProfileSnapshot::GetInt(const char* section, const char* key, int16_t defaultValue) const {
    const auto value = section && key ? profile::FindValue(bytes_, section, key) : std::nullopt;
    return value ? profile::IntOf(*value, defaultValue) : static_cast<UINT>(defaultValue);
}

int16_t ProfileSnapshot::GetString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                   int16_t size) const {
    return CopyValue(section && key ? profile::FindValue(bytes_, section, key) : std::nullopt, defaultValue, buffer,
                     size);
}

// A null value deletes the key, a null key the whole section. Names and values that would change
// the file's structure (a line break, '=' in a key, ']' in a section name) are refused.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) {
    const std::optional<std::string> path = profile::ResolvePath(file);
    const std::string name = path ? *path : std::string(file ? file : "(none)");
    const char* refused = nullptr;
    if (!path) refused = "the name is not one of a file in the profile folder";
    else if (!section || !profile::WritableSectionName(section)) refused = "the section name is empty or holds \"]\" or a line break";
    else if (key && !profile::WritableKeyName(key)) refused = "the key is empty, holds \"=\" or a line break, or begins with \"[\" or \";\"";
    else if (key && value && !profile::WritableValue(value)) refused = "the value holds a line break";
    if (refused) {
        Report(name, Tr("profile file {1} not written: {2}"), refused);
        return FALSE;
    }
    std::string reason;
    const bool ok = profile::ApplyChange(*path, [&](profile::Document& doc) {
        if (!key) return doc.EraseSection(section);
        if (!value) return doc.EraseKey(section, key);
        return doc.Set(section, key, value);
    }, reason);
    if (!ok) Report(name, Tr("profile file {1} not written: {2}"), reason);
    return ok ? TRUE : FALSE;
}

}  // namespace win
