// The C standard's sample generator, so that a seed gives the same run on every machine.
#include <ctime>
#include <optional>

#include "platform/kernel.h"
#include "platform/kernel/port.h"

namespace win {

namespace {
uint32_t next = 1;
std::optional<uint32_t> forcedSeed;
}  // namespace

void port::ForceSeed(uint32_t seed) { forcedSeed = seed; }
void port::ClearForcedSeed() { forcedSeed.reset(); }

void srand(uint32_t seed) { next = forcedSeed ? *forcedSeed : seed; }

int16_t rand() {
    next = next * 1103515245u + 12345u;
    return static_cast<int16_t>((next / 65536u) % 32768u);
}

uint32_t time_seconds() { return static_cast<uint32_t>(std::time(nullptr)); }

}  // namespace win
