#include "lock/settings.h"

#include <string.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/kernel/profile.h"
#include "platform/messages.h"

namespace lock {

namespace {

// The names the module keeps its settings under (its string table's entries 1000 to 1003 and
// 1007, and its Speed key).
constexpr char kFile[] = "control.ini";
constexpr char kSaverSection[] = "Screen Saver.Korvane Dur6";
constexpr char kProtectionKey[] = "PWProtected";
constexpr char kSpeedKey[] = "Speed";
constexpr char kPasswordSection[] = "ScreenSaver";
constexpr char kPasswordKey[] = "Password";
constexpr int16_t kDefaultSpeed = 250;
// The program's own section, which no other saver reads.
constexpr char kProgramSection[] = "korvane-bitmap6";
constexpr char kUnlockKey[] = "Unlock";

bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

// The file's bytes, wiped when they go: they hold the stored password form.
struct Wiped {
    std::string bytes;
    ~Wiped() { explicit_bzero(bytes.data(), bytes.size()); }
};

uint16_t IntOr(std::string_view bytes, const char* section, const char* key, int16_t defaultValue) {
    const std::optional<std::string_view> value = win::profile::FindValue(bytes, section, key);
    return static_cast<uint16_t>(value ? win::profile::IntOf(*value, defaultValue) : static_cast<uint16_t>(defaultValue));
}

}  // namespace

bool ReadSettings(const std::string& folder, Settings& out, std::string& error) {
    out = Settings{};
    if (folder.empty()) return true;
    const std::string path = folder + "/" + kFile;
    Wiped file;
    win::profile::FileBytes read = win::profile::ReadWholeFile(path);
    file.bytes.swap(read.bytes);
    if (read.status == win::profile::FileBytes::Refused) {
        error = win::Fill(win::Tr("the profile file {1} cannot be used ({2})"), {path, read.reason});
        return false;
    }
    out.speed = IntOr(file.bytes, kSaverSection, kSpeedKey, kDefaultSpeed);
    out.protectedOn = IntOr(file.bytes, kSaverSection, kProtectionKey, 0) != 0;
    if (const auto unlock = win::profile::FindValue(file.bytes, kProgramSection, kUnlockKey)) {
        const std::string_view value = unlock->substr(0, unlock->find('\0'));
        out.accountUnlock = !value.empty() && !SameLetters(value, "shared");
        out.unlockUnclear = out.accountUnlock && !SameLetters(value, "account");
    }
    // A C text ends at its first zero byte; the prompt's buffer takes 20 bytes.
    if (const auto value = win::profile::FindValue(file.bytes, kPasswordSection, kPasswordKey)) {
        const std::string_view text = value->substr(0, value->find('\0'));
        const size_t n = std::min(text.size(), sizeof out.stored - 1);
        std::copy_n(text.data(), n, out.stored);
        out.stored[n] = 0;
    }
    return true;
}

}  // namespace lock
