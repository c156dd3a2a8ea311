// The headless back end's virtual clock and its scripted input queue.
#include <gtest/gtest.h>

#include "platform/backend/headless/headless.h"

namespace win::backend {
namespace {

// Sets only the type and the position; a test that needs another field sets it on the returned
// copy, as Key does with vk.
Event Make(EventType type, int16_t x = 0, int16_t y = 0) {
    Event ev;
    ev.type = type;
    ev.x = x, ev.y = y;
    return ev;
}

Event Key(uint16_t vk) {
    Event ev = Make(EventType::KeyDown);
    ev.vk = vk;
    return ev;
}

TEST(HeadlessClock, StartsAtZeroAndJumpsToTheDeadlineWhenNothingIsDue) {
    HeadlessBackend b;
    EXPECT_EQ(b.Now(), 0u);
    Event ev;
    // Wait returns false when the deadline passes without an event, and the clock then stands
    // exactly on that deadline.
    EXPECT_FALSE(b.Wait(ev, 250));
    EXPECT_EQ(b.Now(), 250u);
    EXPECT_FALSE(b.Wait(ev, 100));  // a deadline already passed: no going back
    EXPECT_EQ(b.Now(), 250u);
}

// Each deadline is counted from the clock, so the steps stay exact multiples of 250. 2400 of them
// reach 600000; the next deadline, 600250, lies behind the key at 600100, so that call returns
// true and ends the loop without counting a tick.
TEST(HeadlessClock, TenMinutesOfTicksPassWithoutWaiting) {
    HeadlessBackend b;
    Event ev;
    b.Add(Key('A'), 600100);
    uint64_t ticks = 0;
    while (!b.Wait(ev, b.Now() + 250)) ++ticks;
    EXPECT_EQ(ticks, 2400u);
    EXPECT_EQ(b.Now(), 600100u);
    EXPECT_EQ(ev.vk, 'A');
}

TEST(HeadlessClock, AnEventDueBeforeTheDeadlineIsReturnedAtItsOwnTime) {
    HeadlessBackend b;
    b.Add(Key('A'), 500);
    Event ev;
    EXPECT_FALSE(b.Wait(ev, 400));
    EXPECT_EQ(b.Now(), 400u);
    // An event that is not due yet survives a Wait that ran into its deadline, so a caller may
    // tick in small steps without losing input.
    EXPECT_EQ(b.PendingEvents(), 1u);
    ASSERT_TRUE(b.Wait(ev, 1000));
    EXPECT_EQ(b.Now(), 500u);
    EXPECT_EQ(ev.vk, 'A');
    EXPECT_FALSE(b.Wait(ev, 1000));
    EXPECT_EQ(b.Now(), 1000u);
}

// The tie matters to a loop that ticks on false: the input due at 250 is handled before the tick
// of 250.
TEST(HeadlessClock, AnEventDueExactlyAtTheDeadlineComesFirst) {
    HeadlessBackend b;
    b.Add(Key('B'), 250);
    Event ev;
    ASSERT_TRUE(b.Wait(ev, 250));
    EXPECT_EQ(ev.vk, 'B');
    EXPECT_EQ(b.Now(), 250u);
}

// C and D share the time 300 and are added with A between them, so ordering by time alone is not
// enough: equal times must keep the order in which they were added.
TEST(HeadlessClock, EventsComeInTimeOrderAndSimultaneousOnesInTheOrderAdded) {
    HeadlessBackend b;
    b.Add(Key('C'), 300);
    b.Add(Key('A'), 100);
    b.Add(Key('D'), 300);
    b.Add(Key('B'), 200);
    std::string order;
    Event ev;
    // The count guards the loop: with an empty queue and no deadline, Wait would go on returning
    // Terminate events instead of keys.
    while (b.PendingEvents() > 0) {
        ASSERT_TRUE(b.Wait(ev, kNoDeadline));
        order += static_cast<char>(ev.vk);
    }
    EXPECT_EQ(order, "ABCD");
}

TEST(HeadlessClock, AnEventAddedForThePastArrivesAtOnceAndTheClockStays) {
    HeadlessBackend b;
    Event ev;
    EXPECT_FALSE(b.Wait(ev, 1000));
    b.Add(Key('Z'), 10);
    ASSERT_TRUE(b.Poll(ev));
    EXPECT_EQ(ev.vk, 'Z');
    EXPECT_EQ(b.Now(), 1000u);
}

// Poll asks only about the present moment: the key due at 50 is neither returned nor dropped while
// the clock reads 0.
TEST(HeadlessClock, PollTakesOnlyWhatIsDueAndNeverMovesTheClock) {
    HeadlessBackend b;
    b.Add(Key('A'), 50);
    Event ev;
    EXPECT_FALSE(b.Poll(ev));
    EXPECT_EQ(b.Now(), 0u);
    EXPECT_EQ(b.PendingEvents(), 1u);
}

TEST(HeadlessClock, WithNothingLeftAndNoDeadlineTheRunIsTerminated) {
    HeadlessBackend b;
    b.Add(Key('A'), 70);
    Event ev;
    ASSERT_TRUE(b.Wait(ev, kNoDeadline));
    EXPECT_EQ(ev.type, EventType::KeyDown);
    // No Terminate was added; the back end makes one itself, because nothing could ever wake this
    // wait. The clock stays at 70, the time of the last event.
    ASSERT_TRUE(b.Wait(ev, kNoDeadline));
    EXPECT_EQ(ev.type, EventType::Terminate);
    EXPECT_EQ(b.Now(), 70u);
    // Asked again, it says the same rather than blocking.
    ASSERT_TRUE(b.Wait(ev, kNoDeadline));
    EXPECT_EQ(ev.type, EventType::Terminate);
}

TEST(HeadlessClock, AScriptedRunEndsAtItsEndOnceEveryEventHasCome) {
    const std::vector<ScriptedEvent> script{{100, Key('A')}, {200, Key('B')}};
    EXPECT_EQ(ScriptEnd(script), 200u + kRunOnAfterScriptMs);
    EXPECT_EQ(ScriptEnd({}), kRunOnAfterScriptMs);
    // The sum must stop at the largest value. A plain addition would wrap to a small number and
    // end the run almost at once.
    EXPECT_EQ(ScriptEnd({{UINT64_MAX - 1, Key('A')}}), UINT64_MAX) << "no wrap to an early end";

    HeadlessBackend b;
    b.Add(script);
    b.EndAt(150);  // earlier than the last event: the end waits for it
    Event ev;
    ASSERT_TRUE(b.Wait(ev, 1000));
    EXPECT_EQ(ev.vk, 'A');
    ASSERT_TRUE(b.Wait(ev, 1000));
    EXPECT_EQ(ev.vk, 'B');
    EXPECT_EQ(b.Now(), 200u);

    // The last event is at 200 and the end comes out at 5200, as the checks below show. This
    // replaces the end of 150, which has already passed by now.
    b.EndAt(ScriptEnd(script));
    // Deadlines before the end pass as before; the one that reaches it ends the run there.
    EXPECT_FALSE(b.Wait(ev, 5199));
    EXPECT_EQ(b.Now(), 5199u);
    // The deadline of 5450 lies beyond the end, so the clock stops at 5200 and the call returns
    // true with Terminate, not false.
    ASSERT_TRUE(b.Wait(ev, 5450));
    EXPECT_EQ(ev.type, EventType::Terminate);
    EXPECT_EQ(b.Now(), 5200u);
    ASSERT_TRUE(b.Wait(ev, 5450));
    EXPECT_EQ(ev.type, EventType::Terminate) << "and it stays ended";
}

TEST(HeadlessPointer, ScriptedMovesAndButtonsMoveThePointerAndStayOnTheScreen) {
    HeadlessBackend b(100, 80);
    b.Add(Make(EventType::PointerMove, 10, 12), 1);
    // On a screen of 100 by 80 the last pixel is 99,79, so x 500 becomes 99 and y -3 becomes 0.
    // The returned event carries the clipped values too, so it agrees with Pointer().
    b.Add(Make(EventType::ButtonDown, 500, -3), 2);
    Event ev;
    ASSERT_TRUE(b.Wait(ev, kNoDeadline));
    EXPECT_EQ(b.Pointer().x, 10);
    EXPECT_EQ(b.Pointer().y, 12);
    ASSERT_TRUE(b.Wait(ev, kNoDeadline));
    EXPECT_EQ(ev.x, 99);
    EXPECT_EQ(ev.y, 0);
    EXPECT_EQ(b.Pointer().x, 99);
    EXPECT_EQ(b.Pointer().y, 0);
}

TEST(HeadlessPointer, WarpIsRecordedAndClippedToTheScreen) {
    HeadlessBackend b(64, 48);
    b.WarpPointer(POINT{20, 30});
    EXPECT_EQ(b.Pointer().x, 20);
    EXPECT_EQ(b.Pointer().y, 30);
    // The size itself is one past the last pixel: 64,48 lands on 63,47.
    b.WarpPointer(POINT{64, 48});
    EXPECT_EQ(b.Pointer().x, 63);
    EXPECT_EQ(b.Pointer().y, 47);
    b.WarpPointer(POINT{-5, -1});
    EXPECT_EQ(b.Pointer().x, 0);
    EXPECT_EQ(b.Pointer().y, 0);
}

TEST(HeadlessPointer, VisibilityAndLockAreRecorded) {
    HeadlessBackend b;
    std::string error;
    EXPECT_TRUE(b.PointerShown());
    b.ShowPointer(false);
    EXPECT_FALSE(b.PointerShown());
    EXPECT_TRUE(b.Lock(error));
    EXPECT_TRUE(b.Locked());
    b.Unlock();
    EXPECT_FALSE(b.Locked());
    // From here on Lock has to fail, leave the state unlocked and put a reason into error.
    b.SetLockFails(true);
    EXPECT_FALSE(b.Lock(error));
    EXPECT_FALSE(b.Locked());
    EXPECT_FALSE(error.empty());
}

TEST(HeadlessScreen, HasTheRequestedSize) {
    HeadlessBackend b(320, 200);
    EXPECT_EQ(b.Screen().width, 320);
    EXPECT_EQ(b.Screen().height, 200);
    // The stride may exceed the width, so pixels are reached through row() and not by multiplying
    // with the width.
    EXPECT_GE(b.Screen().stride, 320);
}

TEST(HeadlessScreen, ADesktopPictureIsDrawnAtTheOriginAndTheRestIsBlack) {
    Picture pic;
    pic.width = 3, pic.height = 2;
    pic.pixels = {1, 2, 3, 4, 5, 6};
    // The screen is larger than the picture both ways: column 3 of row 0 lies to its right and row
    // 2 lies below it, and both must read 0.
    HeadlessBackend big(5, 3, pic);
    const Surface& s = big.Screen();
    EXPECT_EQ(s.row(0)[0], 1u);
    EXPECT_EQ(s.row(0)[2], 3u);
    EXPECT_EQ(s.row(1)[1], 5u);
    EXPECT_EQ(s.row(0)[3], 0u);
    EXPECT_EQ(s.row(2)[0], 0u);
    EXPECT_EQ(s.row(2)[4], 0u);

    HeadlessBackend small(2, 1, pic);  // a larger picture is cut at the screen's edge
    EXPECT_EQ(small.Screen().row(0)[0], 1u);
    EXPECT_EQ(small.Screen().row(0)[1], 2u);
}

}  // namespace
}  // namespace win::backend
