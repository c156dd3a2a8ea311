// Whole saver runs on the damage meter: whatever changes on the screen is presented, for every
// intro kind and the band, on screens where the intro's shapes meet the edges in different ways.
#include <gtest/gtest.h>

#include <string>

#include "tools/damage_meter.h"

namespace damage {
namespace {

struct Size {
    int w, h;
};

TEST(DamageMeter, EveryChangedPixelIsPresented) {
    // Odd sizes put the band's turn, the rings' meeting and the squares' cut off the even grid;
    // rows of 256 pixels and more are compared by a shorter way.
    for (const Size s : {Size{160, 120}, Size{97, 131}, Size{301, 77}}) {
        for (int kind = -3; kind <= 13; ++kind) {
            if (kind == -1) continue;  // random: one of the others
            SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " introType " + std::to_string(kind));
            const RunCounts run = MeasureRun(s.w, s.h, std::to_string(kind).c_str(), 3);
            EXPECT_EQ(run.start.missed + run.intro.missed + run.band.missed, 0u);
            EXPECT_GT(run.bandTicks, 0u);
            EXPECT_GT(run.band.changed, 0u);
            if (kind >= 0 && kind != 13) {
                EXPECT_GT(run.intro.changed, 0u);
            }
        }
    }
}

// The meter itself: a change that is not presented is counted as missed, and one that is, as
// presented and changed.
TEST(DamageMeter, CountsWhatIsPresentedAndWhatIsMissed) {
    auto inner = std::make_unique<win::backend::HeadlessBackend>(8, 4);
    MeterBackend meter(std::move(inner));
    meter.SetPhase(1);
    win::backend::Surface& s = meter.Screen();
    s.row(1)[2] ^= 0xFFFFFF;
    s.row(3)[7] ^= 0xFFFFFF;
    const win::RECT r{0, 0, 4, 2};
    meter.Present(&r, 1);
    EXPECT_EQ(meter.Phases()[1].presented, 8u);
    EXPECT_EQ(meter.Phases()[1].changed, 2u);
    EXPECT_EQ(meter.Phases()[1].missed, 1u);
    meter.Present(&r, 1);  // nothing changed since
    EXPECT_EQ(meter.Phases()[1].changed, 2u);
    EXPECT_EQ(meter.Phases()[1].presents, 2u);
}

}  // namespace
}  // namespace damage
