// The password from a terminal. The texts are the change dialog's own (its labels, its two
// messages), so a user reads what the dialog would say; the stored form and the protection
// setting are written by the module (module::StorePassword), never computed here.
#include "app/set_password.h"

#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <iterator>

#include "app/language.h"
#include "module/module.h"
#include "platform/api.h"
#include "platform/keys/keymap.h"
#include "platform/port.h"

namespace app {

namespace {

constexpr win::HINSTANCE kInstance = 1;
constexpr uint16_t kChangeDialog = 2000;
constexpr int16_t kOldLabel = 100, kNewLabel = 101, kConfirmLabel = 102;
constexpr win::UINT kMismatchText = 1004, kWrongOldText = 1006;
constexpr size_t kLimit = 20;  // bytes of a password, as the dialog's edits take

// A shown text of the module (Windows-1252, translated) as a line: UTF-8, blank lines and line
// breaks as single blanks.
std::string Line(const char* text) {
    std::string line;
    for (const char* c = text; *c; ++c) {
        if (*c != '\n') line += *c;
        else if (!line.empty() && line.back() != ' ') line += ' ';
    }
    return win::backend::Utf8FromWindows1252(line);
}

// The change dialog's label of control `id` without its mnemonic.
std::string Label(int16_t id) {
    const win::port::DialogTemplate* dialog = win::port::FindDialogTemplate(kChangeDialog);
    for (size_t i = 0; dialog && i < dialog->count; ++i) {
        if (dialog->items[i].id != id) continue;
        std::string text;
        for (const char* c = win::port::Translated(dialog->items[i].text); *c; ++c)
            if (*c != '&') text += *c;
        return Line(text.c_str()) + " ";
    }
    return "";
}

std::string Message(win::UINT id) {
    char text[256];
    win::LoadString(kInstance, id, text, sizeof text);
    return Line(text);
}

// A typed text, wiped however the scope is left.
struct Typed {
    std::string utf8, ansi;
    ~Typed() {
        explicit_bzero(utf8.data(), utf8.size());
        explicit_bzero(ansi.data(), ansi.size());
    }
};

// Asks for a text and brings it into the dialog's form (Windows-1252, at most 20 bytes, no
// control characters). Empty `why` on success.
bool AskFor(PasswordConversation& c, int16_t label, Typed& typed, std::string& why) {
    if (!c.Ask(Label(label), typed.utf8)) {
        why = Tr("no password was given");
        return false;
    }
    typed.ansi.reserve(typed.utf8.size());  // converted in place, never moved
    if (!win::backend::Windows1252FromUtf8(typed.utf8, typed.ansi)) {
        why = Tr("the password holds a character that cannot be stored");
        return false;
    }
    for (char ch : typed.ansi)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) {
            why = Tr("the password holds a character that cannot be stored");
            return false;
        }
    if (typed.ansi.size() > kLimit) {
        why = Tr("a password has at most 20 characters");
        return false;
    }
    return true;
}

int Refuse(std::string& err, const std::string& why) {
    err += std::string(kProgramName) + ": " + why + "\n";
    return 1;
}

}  // namespace

int ChangePassword(PasswordChange change, PasswordConversation& c, std::string& out, std::string& err) {
    module::Settings settings;
    std::string error;
    if (!module::ReadSettings(kInstance, settings, error)) return Refuse(err, error);
    if (change == PasswordChange::Off) {
        if (!module::StoreProtection(kInstance, false)) return Refuse(err, Tr("the profile file could not be written"));
        out += std::string(Tr("Password protection is off.")) + "\n";
        return 0;
    }
    std::string why;
    if (settings.stored[0] != 0) {
        // As the dialog: the old password first, when one is stored.
        Typed old;
        if (!AskFor(c, kOldLabel, old, why)) return Refuse(err, why);
        if (!PasswordMatches(settings.stored, old.ansi.c_str())) return Refuse(err, Message(kWrongOldText));
    }
    Typed fresh;
    if (!AskFor(c, kNewLabel, fresh, why)) return Refuse(err, why);
    if (c.Interactive()) {
        Typed confirmation;
        if (!AskFor(c, kConfirmLabel, confirmation, why)) return Refuse(err, why);
        if (win::lstrcmpi(fresh.ansi.c_str(), confirmation.ansi.c_str()) != 0) return Refuse(err, Message(kMismatchText));
    }
    // An empty password would let any wake pass with protection on: --set-password=off says that.
    if (fresh.ansi.empty()) return Refuse(err, Tr("no password was given"));
    if (!module::StorePassword(kInstance, fresh.ansi.c_str())) return Refuse(err, Tr("the profile file could not be written"));
    out += std::string(Tr("Password set; password protection is on.")) + "\n";
    return 0;
}

namespace {

// The terminal's settings while a text is typed without echo, for the signal handler to put back.
struct termios savedTerminal;
volatile sig_atomic_t echoOff = 0;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void PutTerminalBack(int signal) {
    if (echoOff) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    raise(signal);  // SA_RESETHAND: the default action, once this handler returns
}

// One line from standard input, at most `kMax` bytes kept (the rest read and counted).
bool ReadLine(std::string& line) {
    constexpr size_t kMax = 256;
    line.clear();
    line.reserve(kMax + 1);  // never moved while it grows, so no copy of a password is left behind
    char ch;
    bool any = false;
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, &ch, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return any;
        any = true;
        if (ch == '\n') break;
        if (line.size() <= kMax) line += ch;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a file written with CR LF
    return true;
}

class StdinConversation : public PasswordConversation {
public:
    bool Interactive() const override { return terminal_; }
    bool Ask(const std::string& label, std::string& answer) override {
        if (!terminal_) return ReadLine(answer);
        struct sigaction handler {}, old[std::size(kEndingSignals)];
        handler.sa_handler = PutTerminalBack;
        handler.sa_flags = SA_RESETHAND;
        sigemptyset(&handler.sa_mask);
        for (size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &handler, &old[i]);
        bool got = false;
        if (tcgetattr(STDIN_FILENO, &savedTerminal) == 0) {
            struct termios quiet = savedTerminal;
            quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
            quiet.c_lflag |= ECHONL;  // the line end still shows, so the next label starts a line
            echoOff = 1;
            // Echo goes off before the label shows: what is typed after it is never shown, and
            // what was typed before it (and shown) is dropped.
            if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0) {
                std::cerr << label << std::flush;
                got = ReadLine(answer);
            }
            tcsetattr(STDIN_FILENO, TCSADRAIN, &savedTerminal);
            echoOff = 0;
        }
        for (size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &old[i], nullptr);
        if (!got) std::cerr << "\n";
        return got;
    }

private:
    bool terminal_ = isatty(STDIN_FILENO) == 1;
};

}  // namespace

int ChangePasswordFromStdin(PasswordChange change) {
    StdinConversation conversation;
    std::string out, err;
    const int code = ChangePassword(change, conversation, out, err);
    std::cout << out << std::flush;
    std::cerr << err << std::flush;
    return code;
}

}  // namespace app
