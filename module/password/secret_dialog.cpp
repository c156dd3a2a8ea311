// The copies that come from a dialog's edit control or are of the stored form: apart from the
// locked page itself, which the password rule alone needs (the locker links it without dialogs).
#include <sys/syscall.h>
#include <unistd.h>

#include "module/password/password.h"

Secret::Secret(HWND dialog, int16_t id) : Secret() { GetDlgItemText(dialog, id, text, kPasswordBufferSize); }

void LockStoredCopy() { (void)syscall(SYS_mlock, CurrentStoredPassword, sizeof CurrentStoredPassword); }
