// korvane-auth: one check of the account's password through PAM, for the locker that starts it.
// Descriptor 3 is a SOCK_SEQPACKET socket to the locker (auth/wire.h): one Text arrives, PAM's
// messages go back, and the exit status alone is the verdict: 0 only when pam_authenticate and
// pam_acct_mgmt both succeeded for the user of the real uid. Not setuid; PAM's modules (pam_unix's
// unix_chkpwd) do what needs privilege.
#include <pwd.h>
#include <security/pam_appl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "auth/wire.h"

namespace {

constexpr int kSocket = 3;
constexpr char kService[] = "korvane-bitmap6";
// A stack that keeps asking is not one we can answer: after this many prompts the conversation fails.
constexpr int kMaxPrompts = 8;

// The typed text, in pages that are never swapped out and are wiped before the exit.
struct Typed {
    unsigned char packet[auth::kMaxPacket];
    char text[auth::kMaxPayload + 1];
    size_t length;
};
alignas(4096) Typed typed;

struct Conversation {
    int prompts = 0;
    bool broken = false;  // a message could not be handed on: the locker is gone
};

void Say(const char* what) { std::fprintf(stderr, "korvane-auth: %s\n", what); }

int Converse(int count, const pam_message** messages, pam_response** responses, void* data) {
    auto* c = static_cast<Conversation*>(data);
    const int promptsBefore = c->prompts;
    if (count <= 0 || count > PAM_MAX_NUM_MSG) return PAM_CONV_ERR;
    auto* out = static_cast<pam_response*>(std::calloc(static_cast<size_t>(count), sizeof(pam_response)));
    if (!out) return PAM_BUF_ERR;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        const pam_message* m = messages[i];
        switch (m->msg_style) {
            case PAM_PROMPT_ECHO_OFF:
            case PAM_PROMPT_ECHO_ON:
                // Every prompt gets the one text there is.
                ok = ++c->prompts <= kMaxPrompts && (out[i].resp = strndup(typed.text, typed.length)) != nullptr;
                break;
            case PAM_ERROR_MSG:
            case PAM_TEXT_INFO: {
                const char* text = m->msg ? m->msg : "";
                const auto type = m->msg_style == PAM_ERROR_MSG ? auth::Packet::Error : auth::Packet::Info;
                // A longer message is cut to the bound, not dropped: its start is what says most.
                if (!auth::Send(kSocket, type, text, strnlen(text, auth::kMaxPayload))) c->broken = true;
                break;
            }
            default:
                ok = false;
                break;
        }
    }
    // A module that only tells (pam_chatty) may ask for no responses at all.
    if (ok && (responses || c->prompts == promptsBefore)) {
        if (responses) *responses = out;
        else std::free(out);
        return PAM_SUCCESS;
    }
    for (int i = 0; i < count; ++i)
        if (out[i].resp) {
            explicit_bzero(out[i].resp, std::strlen(out[i].resp));
            std::free(out[i].resp);
        }
    std::free(out);
    return PAM_CONV_ERR;
}

// The locker's delay after wrong passwords is the one delay: PAM's own is replaced by nothing.
void NoDelay(int, unsigned, void*) {}

// What a PAM result means for the locker: the password or the account said no, or no check could
// be made at all.
int Outcome(int result) {
    switch (result) {
        case PAM_SUCCESS:
            return auth::kAccepted;
        case PAM_AUTH_ERR:
        case PAM_USER_UNKNOWN:
        case PAM_MAXTRIES:
        case PAM_PERM_DENIED:
        case PAM_ACCT_EXPIRED:
        case PAM_NEW_AUTHTOK_REQD:
        case PAM_CRED_INSUFFICIENT:
            return auth::kRefused;
        default:
            return auth::kNoVerdict;
    }
}

int Check(const char* user) {
    Conversation conversation;
    const pam_conv conv{Converse, &conversation};
    pam_handle_t* pam = nullptr;
    int result = pam_start(kService, user, &conv, &pam);
    if (result != PAM_SUCCESS) {
        Say("PAM cannot start the service korvane-bitmap6");
        return auth::kNoVerdict;
    }
    result = pam_set_item(pam, PAM_FAIL_DELAY, reinterpret_cast<const void*>(&NoDelay));
    if (result == PAM_SUCCESS) result = pam_authenticate(pam, 0);
    if (result == PAM_SUCCESS) result = pam_acct_mgmt(pam, 0);
    pam_end(pam, result);
    if (conversation.broken) return auth::kNoVerdict;
    return Outcome(result);
}

}  // namespace

int main() {
    // Nothing of the text leaves the process: no core file, no ptrace attach, no swap.
    prctl(PR_SET_DUMPABLE, 0);
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    const bool locked = mlock(&typed, sizeof typed) == 0;
    if (!locked) Say("cannot lock the typed text in memory");
    auth::Packet type{};
    const char* payload = nullptr;
    int code = auth::kNoVerdict;
    if (auth::Receive(kSocket, typed.packet, true, type, payload, typed.length) == auth::Received::Packet &&
        type == auth::Packet::Text && locked) {
        std::memcpy(typed.text, payload, typed.length);
        typed.text[typed.length] = '\0';
        explicit_bzero(typed.packet, sizeof typed.packet);
        // The account of the real uid, whatever the environment says.
        const passwd* pw = getpwuid(getuid());
        if (!pw || !pw->pw_name || !*pw->pw_name) Say("the real uid has no account");
        else if (std::memchr(typed.text, '\0', typed.length)) code = auth::kRefused;  // no password holds a zero byte
        else code = Check(pw->pw_name);
    }
    explicit_bzero(&typed, sizeof typed);
    close(kSocket);
    return code;
}
