#include "password/password.h"

WORD CheckPasswordOnWake(HWND) { return 1; }
