// The C standard's sample generator, so that a seed gives the same run on every machine.
#include <ctime>
#include <optional>

#include "platform/kernel.h"
#include "platform/kernel/port.h"
#include "platform/state.h"

namespace win {

namespace {
// Every run starts unseeded, as seeded with 1.
struct Generator {
    uint32_t next = 1;
};
struct ForcedSeed {
    std::optional<uint32_t> seed;
};
}  // namespace

void port::ForceSeed(uint32_t seed) { platform_state::Setting<ForcedSeed>().seed = seed; }
void port::ClearForcedSeed() { platform_state::Setting<ForcedSeed>().seed.reset(); }

void srand(uint32_t seed) {
    const std::optional<uint32_t>& forced = platform_state::Setting<ForcedSeed>().seed;
    platform_state::Get<Generator>().next = forced ? *forced : seed;
}

int16_t rand() {
    uint32_t& next = platform_state::Get<Generator>().next;
    next = next * 1103515245u + 12345u;
    return static_cast<int16_t>((next / 65536u) % 32768u);
}

uint32_t time_seconds() { return static_cast<uint32_t>(std::time(nullptr)); }

}  // namespace win
