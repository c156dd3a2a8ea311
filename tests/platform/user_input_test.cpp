// Input routing: keys to the focus (or the active window), the mouse to the window under the
// pointer or the capture, WM_SETCURSOR before each mouse message, a disabled owner's input
// dropped, click activation, key state, close and move requests of the window manager.
#include <gtest/gtest.h>

#include "platform/api.h"
#include "platform/port.h"
#include "platform/user/internal.h"
#include "tests/platform/fake_backend.h"
#include "tests/platform/recorder.h"

namespace {

using namespace win;
using fake::EventType;
using win::backend::Button;

// Scripts key, pointer and window manager events into a fake 100 x 80 back end, runs the message
// loop over them and checks what a recorder logged for the windows. SetUp builds the layout that
// the coordinates rely on: `back` covers (0,0)-(60,60), `front` lies above it at (40,20)-(100,80),
// and `child` sits inside `front` at screen (50,30)-(70,50). Added events wait until Pump or
// PeekMessage retrieves them, so a test queues them first and checks afterwards. The log is
// emptied before a test body starts, and again inside a test where older entries would spoil a
// count.
class WmInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = &fake::StartFake(100, 80);
        ASSERT_NE(rec::Register(), 0);
        back = rec::Popup(RECT{0, 0, 60, 60});
        front = rec::Popup(RECT{40, 20, 100, 80});  // created last: on top, active
        child = rec::Child(front, RECT{10, 10, 30, 30}, 5);
        // Creation leaves messages behind. They are delivered and then wiped from the log, so that
        // a test counts only what its own events caused.
        rec::Drain();
        rec::Log().clear();
    }
    void TearDown() override { port::Stop(); }

    void Pump() {
        rec::Drain();
    }
    // Gives the newest entry of that message. With none logged it records a failure and returns a
    // blank entry, because back() on an empty vector is undefined and the test should still run to
    // its end.
    rec::Entry Last(HWND hwnd, UINT message) {
        auto e = rec::Entries(hwnd, message);
        EXPECT_FALSE(e.empty());
        return e.empty() ? rec::Entry{} : e.back();
    }

    fake::FakeBackend* backend = nullptr;
    HWND back = 0, front = 0, child = 0;
};

TEST_F(WmInputTest, KeysGoToTheFocusElseToTheActiveWindow) {
    ASSERT_EQ(GetActiveWindow(), front);
    backend->AddKey(EventType::KeyDown, 'A');
    Pump();
    EXPECT_EQ(rec::Messages(front, {WM_KEYDOWN}).size(), 1u);  // DefWindowProc gave it the focus

    SetFocus(child);
    backend->AddKey(EventType::KeyDown, 'B');
    backend->AddKey(EventType::KeyUp, 'B');
    fake::Event ch;
    ch.type = EventType::Char;
    ch.ch = 'b';
    backend->Add(ch);
    Pump();
    EXPECT_EQ(rec::Messages(child, {WM_KEYDOWN, WM_KEYUP, WM_CHAR}),
              (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP, WM_CHAR}));
    EXPECT_EQ(Last(child, WM_CHAR).wParam, 'b');
    // The low 16 bits of lParam hold the repeat count, 1 for a single character.
    EXPECT_EQ(Last(child, WM_CHAR).lParam & 0xFFFF, 1);

    // With no window focused, the key has to fall back to the active one. The log is cleared next
    // because the 'A' press already left a WM_KEYDOWN at `front`, which would make the count 2.
    SetFocus(0);
    rec::Log().clear();
    backend->AddKey(EventType::KeyDown, 'C');
    Pump();
    EXPECT_EQ(rec::Messages(front, {WM_KEYDOWN}).size(), 1u);
}

TEST_F(WmInputTest, AltMakesSystemKeysAndTheAltKeyIsOneItself) {
    SetFocus(front);
    backend->AddKey(EventType::KeyDown, VK_MENU, true);
    backend->AddKey(EventType::KeyDown, 'X', true);
    // The releases are added without the Alt argument and are still expected as WM_SYSKEYUP, that
    // of Alt included. Only 'Y', pressed once Alt is up, is an ordinary key again.
    backend->AddKey(EventType::KeyUp, 'X');
    backend->AddKey(EventType::KeyUp, VK_MENU);
    backend->AddKey(EventType::KeyDown, 'Y');
    Pump();
    EXPECT_EQ(rec::Messages(front, {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP}),
              (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSKEYUP, WM_KEYDOWN}));
}

TEST_F(WmInputTest, KeyStateFollowsTheEvents) {
    // GetKeyState sets the top bit of its signed result while a key is down, so negative means
    // pressed and zero or more means released.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    fake::Event down;
    down.type = EventType::KeyDown;
    down.vk = 'Q';
    // No event for the Shift key itself is added: the flag on the 'Q' press alone must make
    // VK_SHIFT read as down.
    down.shift = true;
    backend->Add(down);
    MSG msg;
    // Retrieving the message is enough to update the key state; nothing is dispatched in this
    // test.
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState('Q'), 0);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    backend->AddKey(EventType::KeyUp, 'Q');
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_GE(GetKeyState('Q'), 0);
}

TEST_F(WmInputTest, MouseGoesToTheTopmostWindowUnderThePointerChildrenFirst) {
    struct Case {
        int16_t x, y;
        HWND* target;
        int16_t cx, cy;  // client coordinates expected in lParam
    };
    // The expected client position is the pointer minus the window's screen origin: (45,25) -
    // (40,20) and (55,35) - (50,30) both give (5,5), so only the handle tells these cases apart.
    const Case cases[] = {
        {5, 5, &back, 5, 5},      // only the back window there
        {45, 25, &front, 5, 5},   // where both overlap, the front one
        {55, 35, &child, 5, 5},   // the child before its parent
    };
    for (const Case& c : cases) {
        rec::Log().clear();
        backend->AddPointer(EventType::PointerMove, c.x, c.y);
        Pump();
        // Asking with window 0 takes in the moves of whichever window got them, so a size of 1
        // also shows that no second window received the same move.
        const auto moves = rec::Entries(0, WM_MOUSEMOVE);
        ASSERT_EQ(moves.size(), 1u) << c.x << "," << c.y;
        EXPECT_EQ(moves[0].hwnd, *c.target);
        EXPECT_EQ(moves[0].lParam, MAKELPARAM(static_cast<WORD>(c.cx), static_cast<WORD>(c.cy)));
        POINT p;
        GetCursorPos(&p);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
}

TEST_F(WmInputTest, SetCursorPrecedesEveryMouseMessage) {
    backend->AddPointer(EventType::PointerMove, 45, 25);
    backend->AddPointer(EventType::ButtonDown, 45, 25, Button::Right);
    Pump();
    const auto seq = rec::Messages(front, {WM_SETCURSOR, WM_MOUSEMOVE, WM_RBUTTONDOWN});
    EXPECT_EQ(seq, (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE, WM_SETCURSOR, WM_RBUTTONDOWN}));
    const auto setCursor = rec::Entries(front, WM_SETCURSOR);
    // Index 1 is the WM_SETCURSOR sent ahead of the button press; index 0 belongs to the move. Its
    // lParam carries the hit-test code in the low word and the mouse message about to follow in
    // the high word.
    EXPECT_EQ(setCursor[1].wParam, front);
    EXPECT_EQ(setCursor[1].lParam, MAKELPARAM(1 /* HTCLIENT */, WM_RBUTTONDOWN));
    EXPECT_EQ(Last(front, WM_RBUTTONDOWN).wParam, MK_RBUTTON);
}

TEST_F(WmInputTest, ButtonsAndModifiersShowInTheMouseKeys) {
    fake::Event down;
    down.type = EventType::ButtonDown;
    down.x = 45;
    down.y = 25;
    // Control is set on the press alone. The later move reports MK_LBUTTON without MK_CONTROL: the
    // button stays held from event to event, while the modifier follows the flag of the current
    // one. The release no longer counts its own button, hence 0.
    down.ctrl = true;
    backend->Add(down);
    backend->AddPointer(EventType::PointerMove, 46, 25);
    backend->AddPointer(EventType::ButtonUp, 46, 25);
    Pump();
    EXPECT_EQ(Last(front, WM_LBUTTONDOWN).wParam, MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(Last(front, WM_MOUSEMOVE).wParam, MK_LBUTTON);
    EXPECT_EQ(Last(front, WM_LBUTTONUP).wParam, 0);
}

TEST_F(WmInputTest, TheCaptureGetsTheMouseWhereverItIs) {
    SetCapture(child);
    backend->AddPointer(EventType::PointerMove, 2, 3);  // over the back window
    Pump();
    ASSERT_EQ(rec::Entries(0, WM_MOUSEMOVE).size(), 1u);
    const auto move = rec::Entries(0, WM_MOUSEMOVE)[0];
    EXPECT_EQ(move.hwnd, child);
    // Client coordinates of the child, whose client starts at (50, 30).
    EXPECT_EQ(move.lParam, MAKELPARAM(static_cast<WORD>(-48), static_cast<WORD>(-27)));
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), 0);
    // The same point as before, now resolved by position. The log still holds the child's move, so
    // the newest entry is the one to look at.
    backend->AddPointer(EventType::PointerMove, 2, 3);
    Pump();
    EXPECT_EQ(rec::Entries(0, WM_MOUSEMOVE).back().hwnd, back);
}

TEST_F(WmInputTest, ADisabledOwnersInputIsDroppedAndItsChildrenToo) {
    // A modal dialog: owned by `front`, which is disabled while the dialog runs.
    HWND dialog = rec::Popup(RECT{0, 0, 20, 20}, WS_VISIBLE, 0, front);
    EnableWindow(front, FALSE);
    rec::Drain();
    rec::Log().clear();
    backend->AddPointer(EventType::ButtonDown, 55, 35);  // on the child of the disabled window
    backend->AddPointer(EventType::ButtonDown, 90, 70);  // on the disabled window itself
    Pump();
    // Without a message list this covers whatever the child could have received, not just the
    // button press.
    EXPECT_TRUE(rec::Messages(child).empty());
    EXPECT_TRUE(rec::Messages(front, {WM_SETCURSOR, WM_LBUTTONDOWN, WM_NCHITTEST}).empty());
    // A press on the disabled window must not activate it either, so the dialog, created last,
    // stays active.
    EXPECT_EQ(GetActiveWindow(), dialog);

    // Enabling the owner is the only change. The point (90,70) lies outside both the child and the
    // dialog, so this press must reach `front` itself.
    EnableWindow(front, TRUE);
    backend->AddPointer(EventType::ButtonDown, 90, 70);
    Pump();
    EXPECT_EQ(rec::Messages(front, {WM_LBUTTONDOWN}).size(), 1u);
}

TEST_F(WmInputTest, ADisabledChildPassesTheMouseToItsParent) {
    // Here only the child is disabled and its parent is not, so the press at (55,35) moves up to
    // `front` instead of being lost.
    EnableWindow(child, FALSE);
    backend->AddPointer(EventType::ButtonDown, 55, 35);
    Pump();
    EXPECT_TRUE(rec::Messages(child, {WM_LBUTTONDOWN}).empty());
    EXPECT_EQ(rec::Messages(front, {WM_LBUTTONDOWN}).size(), 1u);
}

TEST_F(WmInputTest, AClickActivatesAnInactiveWindowBeforeItArrives) {
    ASSERT_EQ(GetActiveWindow(), front);
    // Only `back` lies under (5,5), while `front` is still the active window.
    backend->AddPointer(EventType::ButtonDown, 5, 5);
    Pump();
    EXPECT_EQ(GetActiveWindow(), back);
    // The order matters: the window has to be active by the time its procedure sees the button
    // press.
    EXPECT_EQ(rec::Messages(back, {WM_ACTIVATE, WM_LBUTTONDOWN}), (std::vector<UINT>{WM_ACTIVATE, WM_LBUTTONDOWN}));
    EXPECT_EQ(Last(back, WM_ACTIVATE).wParam, WA_CLICKACTIVE);
    // Brought to the top: the back window now covers the front one where they overlap.
    EXPECT_EQ(WindowFromPoint(POINT{50, 30}), back);
}

TEST_F(WmInputTest, WindowManagerRequestsCloseMoveAndTerminate) {
    // Both requests name their window directly, so neither the pointer nor the focus plays a part
    // in where they go.
    fake::Event close;
    close.type = EventType::CloseWindow;
    close.window = back;
    backend->Add(close);
    fake::Event moved;
    moved.type = EventType::WindowMoved;
    moved.window = front;
    moved.rect = RECT{30, 10, 90, 70};
    backend->Add(moved);
    Pump();
    // The request reaches the window as the system command SC_CLOSE, so a window procedure can see
    // it before the default handling acts on it.
    const auto sys = rec::Entries(back, WM_SYSCOMMAND);
    ASSERT_EQ(sys.size(), 1u);
    EXPECT_EQ(sys[0].wParam, SC_CLOSE);
    EXPECT_FALSE(IsWindow(back));  // the default handling closed it
    RECT r;
    GetWindowRect(front, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.bottom, 70);
}

TEST_F(WmInputTest, ACaptionPressDragsTheWindowUntilRelease) {
    const HWND framed = CreateWindow("Rec", "T", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 50, 40, 0, 0, 0, nullptr);
    rec::Drain();
    const RECT in = user_internal::NonClientInsets(WS_POPUP | WS_CAPTION, 0);
    // The window's top edge is at 10 and its client area starts in.top rows lower. Two rows above
    // that start is still caption, whatever height the insets give.
    const int16_t captionY = static_cast<int16_t>(10 + in.top - 2);
    backend->AddPointer(EventType::ButtonDown, 30, captionY);
    // The pointer goes 5 right and 4 down from the press, so the window must go from (10,10) to
    // (15,14) with its width unchanged.
    backend->AddPointer(EventType::PointerMove, 35, static_cast<int16_t>(captionY + 4));
    backend->AddPointer(EventType::ButtonUp, 35, static_cast<int16_t>(captionY + 4));
    // This point is inside the moved window. It shows that the drag has let go of the mouse: the
    // window stays at (15,14) and gets an ordinary move.
    backend->AddPointer(EventType::PointerMove, 50, 50);
    Pump();
    EXPECT_EQ(Last(framed, WM_NCLBUTTONDOWN).wParam, user_internal::HTCAPTION);
    RECT r;
    GetWindowRect(framed, &r);
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.top, 14);
    EXPECT_EQ(r.right - r.left, 50);
    EXPECT_TRUE(rec::Entries(framed, WM_LBUTTONUP).empty());  // the drag took the release
    EXPECT_EQ(rec::Entries(framed, WM_MOUSEMOVE).size(), 1u);  // after it, moves arrive again
}

TEST_F(WmInputTest, SetCursorPosClipsToTheScreenAndWarps) {
    struct Case {
        int16_t x, y, ex, ey;
    };
    // The screen is 100 x 80, so the last valid position is (99,79). (100,80) is one past it and
    // comes back by one each way; (-5,200) is clipped at the left and the bottom to (0,79).
    for (const Case c : {Case{10, 20, 10, 20}, Case{100, 80, 99, 79}, Case{-5, 200, 0, 79}, Case{99, 79, 99, 79}}) {
        SetCursorPos(c.x, c.y);
        POINT p;
        GetCursorPos(&p);
        EXPECT_EQ(p.x, c.ex) << c.x;
        EXPECT_EQ(p.y, c.ey) << c.y;
        // The back end must be told to move the pointer to the clipped position, not to the one
        // asked for. Warps pile up over the cases, so the last one belongs to this case.
        ASSERT_FALSE(backend->warps.empty());
        EXPECT_EQ(backend->warps.back().x, c.ex);
        EXPECT_EQ(backend->warps.back().y, c.ey);
    }
}

TEST_F(WmInputTest, NoCursorOrANegativeCountHidesThePointer) {
    EXPECT_TRUE(backend->pointerShown);
    SetCursor(0);
    EXPECT_FALSE(backend->pointerShown);
    SetCursor(LoadCursor(0, IDC_ARROW));
    EXPECT_TRUE(backend->pointerShown);
    // The display count starts at 0 and the pointer shows only while it is zero or more. After two
    // hides it is -2, so the first show reaches -1 and the pointer is still hidden; the second
    // reaches 0.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_FALSE(backend->pointerShown);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_FALSE(backend->pointerShown);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(backend->pointerShown);
    // Hidden once more, so that the stop has something to undo. TearDown calls port::Stop again
    // after this test, so a second stop has to be allowed.
    SetCursor(0);
    port::Stop();  // stopping shows the pointer again and releases the grab
    EXPECT_TRUE(fake::FakeBackend::LastStopped().pointerShown);
    EXPECT_EQ(fake::FakeBackend::LastStopped().ungrabs, 1);
}

}  // namespace
