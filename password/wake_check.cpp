// The wake check until the password prompt exists: the saver may close only when protection is
// off. Any nonzero flag keeps it running, so an unfinished prompt never lets a protected saver go.
#include "password/password.h"
#include "saver/saver.h"

WORD CheckPasswordOnWake(HWND) {
    return GetPrivateProfileInt(SaverSection, ProtectionKey, 0, ProfileFile) == 0 ? 1 : 0;
}
