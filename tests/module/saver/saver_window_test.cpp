// The saver window: the snapshot on creation, the two kinds of erase, the tick timer and its
// interval, and what each tick runs.
#include "saver_fixture.h"

namespace {

using saver_test::kBlack;
using saver_test::Pattern;
using saver_test::SaverTest;

// Drives the saver window with real messages on the headless back end and checks the module's
// globals and the screen after each one. Each test starts the platform, writes any settings, and
// only then creates the window, because creation takes the snapshot, reads the speed and starts
// the timer. The intro setting is read later, on the first tick. A test that runs several cases
// must destroy the window, stop the platform and reset the module state between them, since they
// all share those globals.
class SaverWindowTest : public SaverTest {
protected:
    // Runs the real message loop until the first tick arrives; returns the clock at that moment.
    uint64_t TimeOfFirstTick() {
        MSG msg;
        while (GetMessage(&msg, 0, 0, 0)) {
            const bool tick = msg.message == WM_TIMER;
            DispatchMessage(&msg);
            // The clock is read after the dispatch, so the tick's own work is done by the time a
            // caller looks at the screen or the globals.
            if (tick) return win::port::CurrentBackend().Now();
        }
        ADD_FAILURE() << "the loop ended without a tick";
        return 0;
    }
};

TEST_F(SaverWindowTest, CreationTakesTheSnapshotAndLeavesTheDesktop) {
    StartPlatform(200, 150);
    HWND window = CreateSaver();
    ASSERT_NE(window, 0);
    ASSERT_NE(DesktopSnapshot, 0);
    EXPECT_NE(TimerStarted, 0);
    EXPECT_EQ(FirstEraseSeen, 0);

    // The snapshot holds the desktop as it was, however the screen changes afterwards.
    Fill(0x123456);
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, DesktopSnapshot);
    ASSERT_NE(old, 0);
    for (auto [x, y] : {std::pair{0, 0}, {199, 0}, {0, 149}, {199, 149}, {57, 93}}) {
        EXPECT_EQ(GetPixel(memory, static_cast<int16_t>(x), static_cast<int16_t>(y)),
                  saver_test::AsColorRef(Pattern(x, y)))
            << x << "," << y;
    }
    // The snapshot still belongs to the saver, so it is taken out of the memory DC before that DC
    // is deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(window, screen);
}

TEST_F(SaverWindowTest, FirstEraseKeepsTheDesktopLaterOnesPaintBlack) {
    StartPlatform(200, 150);
    CreateSaver();
    // Uses up the erase that keeps the desktop; without this, the invalidation below would not be
    // the second erase.
    PumpPending();  // the new window's first painting
    EXPECT_EQ(FirstEraseSeen, 1);
    EXPECT_TRUE(RowsAre(0, 150, Pattern));

    InvalidateRect(SaverWindow, nullptr, TRUE);
    PumpPending();
    EXPECT_TRUE(AllBlack());
}

TEST_F(SaverWindowTest, EraseIsAnsweredWithZeroAndNotPassedOn) {
    StartPlatform(200, 150);
    CreateSaver();
    HDC dc = GetDC(SaverWindow);
    // Sent directly, with nothing pumped before it, so this is the window's first erase and the
    // next one is the black one.
    EXPECT_EQ(SendMessage(SaverWindow, WM_ERASEBKGND, dc, 0), 0);
    EXPECT_TRUE(RowsAre(0, 150, Pattern));
    EXPECT_EQ(SendMessage(SaverWindow, WM_ERASEBKGND, dc, 0), 0);
    ReleaseDC(SaverWindow, dc);
    EXPECT_TRUE(AllBlack());
}

TEST_F(SaverWindowTest, AnyTimerIdAdvancesTheAnimation) {
    StartPlatform(200, 150);
    SetIntroType("5");  // slide right: 8 columns a tick
    CreateSaver();
    Tick(7);
    EXPECT_EQ(IntroStep, 8);
    Tick(0);
    EXPECT_EQ(IntroStep, 16);
    EXPECT_TRUE(ColumnsAre(0, 16, [](int, int) { return kBlack; }));
    // Two ticks moved the picture 16 columns, so column 16 now shows what column 0 held.
    EXPECT_TRUE(ColumnsAre(16, 17, [](int, int y) { return Pattern(0, y); }));
}

TEST_F(SaverWindowTest, EndTickPaintsBlackAndTheBandStartsOnTheNext) {
    StartPlatform(640, 480);
    SetIntroType("11");  // zoom: 7 frames at this size
    CreateSaver();
    Ticks(7);
    EXPECT_EQ(IntroRunning, 1);
    Tick();
    EXPECT_EQ(IntroRunning, 0);
    EXPECT_TRUE(AllBlack());
    // Still zero: the tick that ends the intro does not also move the band.
    EXPECT_EQ(BandStep, 0);
    Tick();
    EXPECT_GE(BandStep, 1);
    EXPECT_LE(BandStep, 8);
    EXPECT_TRUE(RowsAre(BandStep, BandStep + 32, Pattern));
}

TEST_F(SaverWindowTest, TicksComeAtTheConfiguredInterval) {
    struct Case {
        const char* speed;  // nullptr: no profile file at all
        WORD want;
    };
    // 40000 is above 32767, so it would turn negative if the interval passed through a signed
    // 16-bit value.
    for (const Case& c : {Case{nullptr, 250}, Case{"40000", 40000}, Case{"1000", 1000}}) {
        SCOPED_TRACE(c.speed ? c.speed : "default");
        StartPlatform(160, 128);
        if (c.speed) WriteSetting("Screen Saver.Korvane Dur6", "Speed", c.speed);
        SetIntroType("-3");
        // Taken before creation because the timer starts counting there.
        const uint64_t created = win::port::CurrentBackend().Now();
        CreateSaver();
        EXPECT_EQ(Speed, c.want);
        EXPECT_EQ(TimeOfFirstTick() - created, c.want);
        DestroyWindow(SaverWindow);
        win::port::Stop();
        ResetModuleState();
        // The profile folder outlives a platform restart, so a leftover file would carry settings
        // into the next case.
        std::filesystem::remove(ProfilePath());
    }
}

TEST_F(SaverWindowTest, ZeroIntervalIsHandedToTheTimerUnchanged) {
    StartPlatform(160, 128);
    WriteSetting("Screen Saver.Korvane Dur6", "Speed", "0");
    CreateSaver();
    EXPECT_EQ(Speed, 0);
    EXPECT_NE(TimerStarted, 0);
    // Whatever the timer service makes of 0, ticks come, and on a clock that moves.
    EXPECT_GT(TimeOfFirstTick(), 0u);
}

TEST_F(SaverWindowTest, WithoutAnyProfileTheFirstTickCreatesTheIntroKey) {
    StartPlatform(160, 128);
    CreateSaver();
    EXPECT_EQ(Speed, 250);
    EXPECT_EQ(PasswordProtected, 0);
    // Creation reads its defaults without writing; the file first appears with the tick below.
    EXPECT_FALSE(std::filesystem::exists(ProfilePath()));
    Tick();
    EXPECT_EQ(ProfileText(), "[Screen Saver.Korvane]\nintroType=-1\n");
}

TEST_F(SaverWindowTest, IntroTickLeavesThePointerCountAsItWas) {
    StartPlatform(160, 128);
    SetIntroType("0");
    CreateSaver();
    auto count = [] {
        // ShowCursor returns the count after its change: from 0, hiding gives -1, showing restores
        // 0, and -1 + 1 reports the original 0.
        const int16_t hidden = ShowCursor(FALSE);
        ShowCursor(TRUE);
        return hidden + 1;
    };
    for (int i = 0; i < 3; ++i) {
        const int before = count();
        Tick();
        EXPECT_EQ(count(), before);
    }
}

TEST_F(SaverWindowTest, WithoutSnapshotTheIntroPlaysAndTheBandIsInvisible) {
    StartPlatform(160, 128);
    win::port::SetCreateBitmapFails(true);
    SetIntroType("-2");
    CreateSaver();
    // Bitmap creation fails only while the window is being created, so later drawing runs under
    // normal conditions.
    win::port::SetCreateBitmapFails(false);
    EXPECT_EQ(DesktopSnapshot, 0);
    Tick();
    EXPECT_TRUE(AllBlack());
    for (int i = 0; i < 40; ++i) Tick();
    // The band does move, yet the screen stays black because there is no snapshot to copy from.
    EXPECT_NE(BandStep, 0);
    EXPECT_TRUE(AllBlack());
}

TEST_F(SaverWindowTest, DestroyingStopsTheTicksAndEndsTheLoop) {
    StartPlatform(160, 128);
    SetIntroType("-3");
    CreateSaver();
    DestroyWindow(SaverWindow);
    MSG msg;
    int ticks = 0;
    while (GetMessage(&msg, 0, 0, 0)) ticks += msg.message == WM_TIMER;
    EXPECT_EQ(ticks, 0);
    // The loop ended on the quit message, which msg still holds, so this is the exit code.
    EXPECT_EQ(msg.wParam, 0);
}

}  // namespace
