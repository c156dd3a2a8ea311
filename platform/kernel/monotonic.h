// Milliseconds on the monotonic clock: what the real back ends and the locker time waits with.
#pragma once

#include <cstdint>
#include <ctime>

namespace win::backend {

inline uint64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

}  // namespace win::backend
