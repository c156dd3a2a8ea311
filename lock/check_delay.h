// How long a wrong password holds up the next check: 2 s after each of the first five failures
// in a row, then twice as long after each further five, never more than 30 s. The count lives in
// the locker, so a saver process that crashes or is killed does not reset it.
#pragma once

#include <algorithm>
#include <cstdint>

namespace lock {

class CheckDelay {
public:
    static uint64_t AfterFailures(int failures) {
        if (failures <= 0) return 0;
        const int doublings = std::min((failures - 1) / 5, 4);
        return std::min<uint64_t>(uint64_t{2000} << doublings, 30000);
    }
    // No check is answered before this (MonotonicMs); 0 while nothing failed.
    uint64_t NextCheckAt() const { return next_; }
    void Failed(uint64_t now) { next_ = now + AfterFailures(++failures_); }
    int Failures() const { return failures_; }

private:
    int failures_ = 0;
    uint64_t next_ = 0;
};

}  // namespace lock
