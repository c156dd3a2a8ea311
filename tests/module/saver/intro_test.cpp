// The intro as a whole: how the setting chooses the kind, how many ticks each kind draws, the end
// tick, small screens, and the same run for the same seed.
#include "saver_fixture.h"

namespace {

using saver_test::DrawsAfterSeed;
using saver_test::kBlack;
using saver_test::Pattern;
using saver_test::SaverTest;

class IntroTest : public SaverTest {
protected:
    // Ticks through RunIntroStep until it returns 0; returns how many ticks returned 1.
    int TicksUntilEnded(int limit) {
        for (int ticks = 0; ticks <= limit; ++ticks) {
            if (RunIntroStep(SaverWindow) == 0) return ticks;
        }
        return -1;
    }
};

TEST_F(IntroTest, SettingChoosesTheKind) {
    const int16_t randomKind = static_cast<int16_t>(DrawsAfterSeed(kSeed, 1)[0] % 14);
    struct Case {
        const char* stored;  // nullptr: no key
        WORD kind;
        WORD firstResult;
        const char* storedAfter;  // nullptr: still no file
    };
    const Case cases[] = {
        {"-3", 0, 0, "-3"},
        {"-2", 13, 1, "-2"},
        {nullptr, static_cast<WORD>(randomKind), 1, "-1"},
        {"-01", static_cast<WORD>(randomKind), 1, "-1"},  // every run that reads -1 writes it again
        {"14", 0, 1, "14"},
        {"-14", 0, 1, "-14"},
        {"25", 11, 1, "25"},
        {"13", 13, 1, "13"},
        {"27", 13, 1, "27"},
        {"-4", static_cast<WORD>(-4), 1, "-4"},
        {"-15", static_cast<WORD>(-1), 1, "-15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        StartPlatform(160, 128);
        if (c.stored) SetIntroType(c.stored);
        CreateSaver();
        EXPECT_EQ(IntroKind, 60825);
        EXPECT_EQ(RunIntroStep(SaverWindow), c.firstResult);
        EXPECT_EQ(IntroKind, c.kind);
        char text[16];
        GetPrivateProfileString("Screen Saver.Korvane", "introType", "", text, sizeof text, "control.ini");
        EXPECT_STREQ(text, c.storedAfter);
        // A kind that names no frames ends on its first tick with the black screen.
        if (c.kind > 12) {
            EXPECT_EQ(IntroRunning, 0);
            EXPECT_TRUE(AllBlack());
        }
        if (c.firstResult == 0) {
            EXPECT_EQ(IntroRunning, 0);
            EXPECT_TRUE(RowsAre(0, 128, Pattern));
        }
        DestroyWindow(SaverWindow);
        win::port::Stop();
        ResetModuleState();
        std::filesystem::remove(ProfilePath());
    }
}

TEST_F(IntroTest, NoIntroLetsTheBandStartOnTheFirstTick) {
    StartPlatform(640, 480);
    SetIntroType("-3");
    CreateSaver();
    const int16_t step = static_cast<int16_t>(DrawsAfterSeed(kSeed, 1)[0] % 8 + 1);
    Tick();
    EXPECT_EQ(BandStep, step);
    EXPECT_EQ(BandTop, step);
    // The rest of the desktop stays until the band passes over it.
    EXPECT_TRUE(RowsAre(0, step, [](int, int) { return kBlack; }));
    EXPECT_TRUE(RowsAre(step, 480, Pattern));
    Tick();
    EXPECT_EQ(IntroKind, 0);
    EXPECT_EQ(RunIntroStep(SaverWindow), 0);
}

TEST_F(IntroTest, BlackAtOnceThenTheBand) {
    StartPlatform(640, 480);
    SetIntroType("-2");
    CreateSaver();
    Tick();
    EXPECT_TRUE(AllBlack());
    EXPECT_EQ(BandStep, 0);
    Tick();
    EXPECT_NE(BandStep, 0);
}

struct KindTicks {
    int kind;
    int drawingTicks;
};

class IntroKindTicks : public IntroTest, public ::testing::WithParamInterface<KindTicks> {};

// Every kind draws a known number of ticks at 640 x 480, then paints black on one more tick that
// still counts as drawn.
TEST_P(IntroKindTicks, DrawsItsTicksThenEndsBlack) {
    const KindTicks param = GetParam();
    StartPlatform(640, 480);
    SetIntroType(std::to_string(param.kind).c_str());
    CreateSaver();
    for (int tick = 1; tick <= param.drawingTicks; ++tick) {
        ASSERT_EQ(RunIntroStep(SaverWindow), 1) << "tick " << tick;
        ASSERT_EQ(IntroRunning, 1) << "tick " << tick;
    }
    EXPECT_EQ(RunIntroStep(SaverWindow), 1);  // the end tick
    EXPECT_EQ(IntroRunning, 0);
    EXPECT_TRUE(AllBlack());
    EXPECT_EQ(RunIntroStep(SaverWindow), 0);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, IntroKindTicks,
                         ::testing::Values(KindTicks{0, 240}, KindTicks{1, 32}, KindTicks{2, 128},
                                           KindTicks{3, 120}, KindTicks{4, 120}, KindTicks{5, 80},
                                           KindTicks{6, 80}, KindTicks{7, 127}, KindTicks{8, 127},
                                           KindTicks{9, 127}, KindTicks{10, 127}, KindTicks{11, 7},
                                           KindTicks{12, 384}, KindTicks{13, 0}),
                         [](const auto& info) { return "Kind" + std::to_string(info.param.kind); });

// Screens smaller than the largest square: every kind still ends, on the same tick count for the
// kinds that count their frames, with the black screen, and squares stay inside.
TEST_F(IntroTest, SmallScreensNeverFault) {
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{100, 60}, Size{1, 1}, Size{60, 100}, Size{127, 127}}) {
        for (int kind = 0; kind <= 12; ++kind) {
            SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + " kind " + std::to_string(kind));
            StartPlatform(size.w, size.h);
            SetIntroType(std::to_string(kind).c_str());
            CreateSaver();
            const int ticks = TicksUntilEnded(1000);
            ASSERT_GE(ticks, 1);
            // The kinds that count their frames end on the same tick as on a large screen.
            const int counted = kind == 2 ? 129 : kind >= 7 && kind <= 10 ? 128 : kind == 12 ? 385 : ticks;
            EXPECT_EQ(ticks, counted);
            EXPECT_TRUE(AllBlack());
            Ticks(50);  // the band on a screen lower than itself
            EXPECT_LE(BandTop, std::max(0, size.h - 32));
            DestroyWindow(SaverWindow);
            win::port::Stop();
            ResetModuleState();
        }
    }
}

TEST_F(IntroTest, SmallScreenSquaresFitTheShorterEdge) {
    StartPlatform(100, 60);
    SetIntroType("2");
    CreateSaver();
    const std::vector<int16_t> draws = DrawsAfterSeed(kSeed, 3);
    const int x = draws[1] % (100 - 60 + 1), y = draws[2] % 1;
    Tick();
    for (int py = 0; py < 60; ++py)
        for (int px = 0; px < 100; ++px) {
            const bool inside = px >= x && px < x + 60 && py >= y && py < y + 60;
            ASSERT_EQ(At(px, py), inside ? kBlack : Pattern(px, py)) << px << "," << py;
        }
}

// The same seed, picture, size and kind give the same frames; another seed does not.
TEST_F(IntroTest, SameSeedSameFrames) {
    auto run = [this](uint32_t seed, const char* kind) {
        StartPlatform(320, 200, Pattern, seed);
        SetIntroType(kind);
        CreateSaver();
        std::vector<uint64_t> hashes;
        for (int i = 0; i < 160; ++i) {
            Tick();
            hashes.push_back(ScreenHash());
        }
        DestroyWindow(SaverWindow);
        win::port::Stop();
        ResetModuleState();
        std::filesystem::remove(ProfilePath());
        return hashes;
    };
    for (const char* kind : {"2", "9", "12", "-1"}) {
        SCOPED_TRACE(kind);
        const auto first = run(7, kind);
        EXPECT_EQ(run(7, kind), first);
        // Only the random kinds depend on the seed from their first frame on.
        if (std::string(kind) != "-1") {
            EXPECT_NE(run(8, kind), first);
        }
    }
}

}  // namespace
