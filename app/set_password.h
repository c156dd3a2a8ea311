// --set-password: the password set, or protection turned off, from a terminal or a pipe, written
// as the change dialog and the configure dialog write them.
#pragma once

#include <string>

#include "app/options.h"

namespace app {

// The two ends of the exchange: the terminal or pipe in a run, a script in tests.
class PasswordConversation {
public:
    virtual ~PasswordConversation() = default;
    // A terminal asks for every text and for the new one twice; a pipe gives each text once.
    virtual bool Interactive() const = 0;
    // One text (UTF-8, without its line end) after showing `label`; false when none comes.
    virtual bool Ask(const std::string& label, std::string& answer) = 0;
};

// Does what `change` asks on the profile (installed resources and profile folder): exit code 0
// when it was written, 1 when it was refused or could not be written; what to tell the user is
// appended to `out` (done) and `err` (why not), in the run's language.
int ChangePassword(PasswordChange change, PasswordConversation& conversation, std::string& out, std::string& err);

// ChangePassword on the terminal (typed texts not echoed; the terminal's settings come back on a
// signal too) when standard input is one, else on the lines of standard input.
int ChangePasswordFromStdin(PasswordChange change);

}  // namespace app
