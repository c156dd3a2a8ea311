// The shared password's check: the module's matching rule against the stored form, in this
// process, so its verdict is there at once.
#pragma once

#include <string>

#include "lock/checker.h"

namespace lock {

class PasswordChecker : public Checker {
public:
    explicit PasswordChecker(const char* stored);
    ~PasswordChecker() override;
    void Start(const char* text, size_t length) override;
    int Fd() const override { return -1; }
    Verdict Collect() override { return verdict_; }
    void Cancel() override { verdict_ = Verdict{}; }

private:
    char stored_[32] = {};
    Verdict verdict_;
};

}  // namespace lock
