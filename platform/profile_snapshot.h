// Part of the kernel layer's profile services, in a header of its own so that the texts it
// returns keep the standard library out of platform/api.h.
#pragma once

#include <string>

#include "platform/types.h"

namespace win {

// Not of the 16-bit system: one profile file read once, whole, for a reader that keeps what it
// read and must tell a file that is not there from one that cannot be read (the locker fails
// closed on the latter). Values read as GetPrivateProfileInt/String read them; the bytes are
// wiped when it goes, since the file holds the stored password form.
class ProfileSnapshot {
public:
    ProfileSnapshot() = default;
    ProfileSnapshot(const ProfileSnapshot&) = delete;
    ProfileSnapshot& operator=(const ProfileSnapshot&) = delete;
    ~ProfileSnapshot();

    // False, with a one-line `error`, when the file is there but cannot be read. A missing file
    // or an unknown profile folder reads as empty.
    bool Read(const char* file, std::string& error);
    UINT GetInt(const char* section, const char* key, int16_t defaultValue) const;
    int16_t GetString(const char* section, const char* key, const char* defaultValue, char* buffer, int16_t size) const;

private:
    std::string bytes_;
};

}  // namespace win
