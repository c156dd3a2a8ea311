#include "lock/password_checker.h"

#include <string.h>

#include <algorithm>
#include <cstring>

#include "module/password/matching.h"
#include "platform/backend/relayed/relay.h"

namespace lock {

PasswordChecker::PasswordChecker(const char* stored) {
    std::strncpy(stored_, stored ? stored : "", sizeof stored_ - 1);
}

PasswordChecker::~PasswordChecker() { explicit_bzero(stored_, sizeof stored_); }

void PasswordChecker::Start(const char* text, size_t length) {
    verdict_ = Verdict{};
    // No keyboard types a zero byte, and a text cut at one could be a shorter text that matches.
    if (length > win::backend::relay::kTextBytes || std::memchr(text, 0, length)) {
        verdict_.state = Verdict::State::Refused;
        return;
    }
    char typed[win::backend::relay::kTextBytes + 1] = {};
    std::memcpy(typed, text, length);
    verdict_.state = PasswordMatches(stored_, typed) ? Verdict::State::Accepted : Verdict::State::Refused;
    explicit_bzero(typed, sizeof typed);
}

}  // namespace lock
