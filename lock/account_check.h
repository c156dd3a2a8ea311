// The account's password, checked by the helper program korvane-auth (auth/): one helper process
// a check, started with exactly three descriptors (/dev/null in and out, our standard error) and
// its socket as descriptor 3. The typed text goes to it as UTF-8; PAM's messages come back and
// become the verdict's message; only its exit status 0 after a clean conversation is Accepted.
// A helper that cannot start, talks garbage, dies or outlives its deadline is Failed, never
// Accepted. Nothing blocks: Fd() is one descriptor that turns readable for whatever is next (a
// message, the helper's end, its deadline), so a wait on it alone sees the check through.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lock/checker.h"
#include "lock/child.h"

namespace lock {

struct AccountCheckOptions {
    std::string helper;                // the helper's path
    std::vector<std::string> env;      // its environment: empty means the locker's own
    uint64_t limitMs = 10000;          // how long one check may take before the helper is killed
    std::string programName = "korvane-bitmap6";  // for the one line a failed check writes
};

// The helper's name, found as lock/helpers.h finds the program's helpers.
inline constexpr char kAuthHelper[] = "korvane-auth";

// Why the account's password cannot be checked here (no PAM service file for the helper), or
// empty. The file is looked for where PAM looks (under libpam-wrapper, in tests, in the folder it
// is told to read instead); finding it only spares the user a lock that no password could end:
// PAM itself decides what the helper's check reads, and a missing stack is a failed check.
std::string AccountServiceProblem();

class AccountCheck : public Checker {
public:
    explicit AccountCheck(AccountCheckOptions options);
    ~AccountCheck() override;
    AccountCheck(const AccountCheck&) = delete;
    AccountCheck& operator=(const AccountCheck&) = delete;

    void Start(const char* text, size_t length) override;
    int Fd() const override;
    Verdict Collect() override;
    void Cancel() override;
    // The monotonic time (MonotonicMs) at which a pending check is given up; 0 when none is.
    uint64_t Deadline() const { return verdict_.state == Verdict::State::Pending ? deadline_ : 0; }

private:
    void Finish(Verdict::State state);
    void ReadPackets();
    void Stop();  // kills a helper that is still there and reaps what it can without waiting
    void Watch();

    AccountCheckOptions options_;
    std::unique_ptr<ProcessChild> child_;  // the helper of the pending check
    int socket_ = -1;
    int watch_ = -1;        // an epoll of the socket (then the pidfd) and the deadline's timer
    int timer_ = -1;
    bool watchingExit_ = false;
    bool ended_ = false;    // the helper closed its end
    bool garbage_ = false;  // it sent something that is not a packet of ours
    uint64_t deadline_ = 0;
    std::string said_;      // PAM's messages so far (UTF-8), bounded
    Verdict verdict_{Verdict::State::Failed, {}};
    std::vector<std::unique_ptr<ProcessChild>> dying_;  // killed helpers not reaped yet
};

}  // namespace lock
