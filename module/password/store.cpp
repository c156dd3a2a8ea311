// Password and protection written from outside the dialogs, through the module's own names, its
// scramble and its number format.
#include "module/password/store.h"

#include <cstring>

#include "module/password/password.h"

namespace {

// The names a run's start-up and its configure dialog load before they touch the profile.
void LoadNames(HINSTANCE instance) {
    ModuleInstance = instance;
    LoadString(ModuleInstance, 1007, SaverSection, sizeof SaverSection);
    LoadSaverStrings();
}

}  // namespace

namespace module {

bool StorePassword(HINSTANCE instance, const char* typed) {
    if (!typed || std::strlen(typed) > static_cast<size_t>(kPasswordLimit)) return false;
    LoadNames(instance);
    bool written;
    {
        Secret fresh;  // locked and wiped, as the dialog's copy is
        std::strncpy(fresh.text, typed, kPasswordBufferSize - 1);
        fresh.text[kPasswordBufferSize - 1] = 0;
        NormalizePassword(fresh.text);
        written = WritePrivateProfileString(PasswordSection, PasswordKey, fresh.text, ProfileFile) != FALSE;
    }
    return written && WriteProfileNumber(SaverSection, ProtectionKey, 1) != FALSE;
}

bool StoreProtection(HINSTANCE instance, bool on) {
    LoadNames(instance);
    return WriteProfileNumber(SaverSection, ProtectionKey, on ? 1 : 0) != FALSE;
}

}  // namespace module
