// A PAM module for the account check's tests: its authentication never answers, as a module
// waiting on a dead network server would not.
#include <security/pam_modules.h>
#include <unistd.h>

extern "C" {

PAM_EXTERN int pam_sm_authenticate(pam_handle_t*, int, int, const char**) {
    for (;;) pause();
}

PAM_EXTERN int pam_sm_setcred(pam_handle_t*, int, int, const char**) { return PAM_SUCCESS; }

}
