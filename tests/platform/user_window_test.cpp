// Windows: creation messages before CreateWindowEx returns, failing creation, destruction order
// with owned windows and children, attributes, the tree and the z-order.
#include <gtest/gtest.h>

#include "platform/api.h"
#include "platform/port.h"
#include "platform/user/internal.h"
#include "tests/platform/fake_backend.h"
#include "tests/platform/recorder.h"

namespace {

using namespace win;

// Takes windows through creation, lookup, stacking and destruction on a fake screen of 100 x 80.
// The windows mostly use the class Rec, whose procedure logs what it receives, so that tests can
// compare the order of messages; through rec::Answers a test can reply to a message itself. The
// tree is read back through the API and through user_internal::ChildrenTopFirst, where 0 stands
// for the top level. The log and the answer hook are shared by all tests, so SetUp empties the one
// and TearDown the other.
class WmWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = &fake::StartFake(100, 80);
        ASSERT_NE(rec::Register(), 0);
        rec::Log().clear();
    }
    void TearDown() override {
        // The hook can hold references to locals of the finished test, so it goes before Stop, and
        // no message sent while stopping can reach it.
        rec::Answers() = nullptr;
        port::Stop();
    }
    fake::FakeBackend* backend = nullptr;
};

TEST_F(WmWindowTest, CreationMessagesArriveBeforeCreateWindowReturns) {
    const HWND hwnd = rec::Popup(RECT{1, 2, 31, 22}, WS_VISIBLE);
    ASSERT_NE(hwnd, 0);
    // No message loop has run since the call, so whatever is in the log was sent from inside the
    // creation.
    const auto seq = rec::Messages(hwnd);
    ASSERT_GE(seq.size(), 3u);
    EXPECT_EQ(seq[0], WM_NCCREATE);
    EXPECT_EQ(seq[1], WM_CREATE);
    EXPECT_EQ(seq[2], WM_SHOWWINDOW);
    const auto create = rec::Entries(hwnd, WM_CREATE)[0];
    EXPECT_EQ(create.hwnd, hwnd);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(IsWindowVisible(hwnd));
}

TEST_F(WmWindowTest, TheDesktopsFirstChildIsTheTopmostTopLevelWindow) {
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), 0);
    const HWND lower = rec::Popup(RECT{0, 0, 10, 10});
    const HWND upper = rec::Popup(RECT{5, 5, 20, 20});
    // A new top-level window goes on top of the earlier ones, so the chain runs upper, lower, 0.
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), upper);
    EXPECT_EQ(GetWindow(upper, GW_HWNDNEXT), lower);
    EXPECT_EQ(GetWindow(lower, GW_HWNDNEXT), 0);
}

TEST_F(WmWindowTest, MinusOneFromCreateFailsAndTheWindowIsGone) {
    HWND seen = 0;
    rec::Answers() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CREATE) {
            // The caller gets 0 back, so this is the one way to learn the handle of the window
            // that failed.
            seen = h;
            return -1;
        }
        // No answer of our own: the recorder handles the message as usual.
        return std::nullopt;
    };
    EXPECT_EQ(rec::Popup(RECT{0, 0, 10, 10}), 0);
    ASSERT_NE(seen, 0);
    EXPECT_FALSE(IsWindow(seen));
    // WM_CREATE had already reached the window, so it still gets both closing messages and can
    // release what it set up.
    EXPECT_EQ(rec::Messages(seen, {WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_TRUE(user_internal::ChildrenTopFirst(0).empty());
}

TEST_F(WmWindowTest, UnknownClassesAndChildrenWithoutParentFail) {
    EXPECT_EQ(CreateWindow("NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr), 0);
    // A child needs a parent to live in; with parent 0 the creation fails even though the class is
    // known.
    EXPECT_EQ(CreateWindow("Rec", "", WS_CHILD, 0, 0, 1, 1, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(CreateWindow("rec", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr) != 0, true);  // any case
}

TEST_F(WmWindowTest, ClassesRegisterOnceAndStayWhileWindowsUseThem) {
    // SetUp has registered Rec already, and class names compare without regard to case, so both
    // spellings are duplicates.
    EXPECT_EQ(rec::Register("Rec"), 0);
    EXPECT_EQ(rec::Register("REC"), 0);
    const HWND hwnd = rec::Popup(RECT{0, 0, 10, 10}, 0);
    EXPECT_FALSE(UnregisterClass("Rec", 0));
    char name[8];
    // The count leaves out the terminating null: 3 for "Rec", though 4 bytes are written.
    EXPECT_EQ(GetClassName(hwnd, name, sizeof name), 3);
    EXPECT_STREQ(name, "Rec");
    DestroyWindow(hwnd);
    // With its last window gone the class can be removed, which frees the name for the
    // registration below.
    EXPECT_TRUE(UnregisterClass("Rec", 0));
    EXPECT_NE(rec::Register("Rec"), 0);
}

TEST_F(WmWindowTest, DestroyGoesOwnedFirstThenDestroyChildrenNcDestroy) {
    const HWND owner = rec::Popup(RECT{0, 0, 50, 50});
    const HWND child = rec::Child(owner, RECT{0, 0, 10, 10}, 1);
    const HWND owned = rec::Popup(RECT{10, 10, 40, 40}, WS_VISIBLE, 0, owner);
    const HWND ownedChild = rec::Child(owned, RECT{0, 0, 5, 5}, 2);
    // Timer, focus and capture are handed to windows about to die, so the checks at the end can
    // show that each was released.
    SetTimer(owner, 1, 100, nullptr);
    SetFocus(child);
    SetCapture(child);
    rec::Log().clear();

    EXPECT_TRUE(DestroyWindow(owner));
    std::vector<std::pair<HWND, UINT>> order;
    for (const auto& e : rec::Log()) {
        if (e.message == WM_DESTROY || e.message == WM_NCDESTROY) order.emplace_back(e.hwnd, e.message);
    }
    // An owned window goes completely, its child included, before its owner hears of WM_DESTROY.
    // Within one window WM_DESTROY runs from parent to child and WM_NCDESTROY from child to
    // parent, so a parent can still reach its children while handling WM_DESTROY.
    const std::vector<std::pair<HWND, UINT>> expected{
        {owned, WM_DESTROY},      {ownedChild, WM_DESTROY}, {ownedChild, WM_NCDESTROY}, {owned, WM_NCDESTROY},
        {owner, WM_DESTROY},      {child, WM_DESTROY},      {child, WM_NCDESTROY},      {owner, WM_NCDESTROY},
    };
    EXPECT_EQ(order, expected);
    for (HWND h : {owner, child, owned, ownedChild}) EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(GetFocus(), 0);
    EXPECT_EQ(GetCapture(), 0);
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_FALSE(KillTimer(owner, 1));
    // The handle is stale by now, so a second destroy reports failure.
    EXPECT_FALSE(DestroyWindow(owner));
}

TEST_F(WmWindowTest, HandlesAreNotReusedSoon) {
    std::vector<HWND> seen;
    for (int i = 0; i < 50; ++i) {
        const HWND h = rec::Popup(RECT{0, 0, 5, 5}, 0);
        ASSERT_NE(h, 0);
        // Each window is destroyed before the next is made, so handing out the lowest free handle
        // would repeat at once; 50 rounds must give 50 different values.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), h), 0);
        seen.push_back(h);
        DestroyWindow(h);
    }
}

TEST_F(WmWindowTest, AttributesReadBack) {
    const HWND top = CreateWindowEx(WS_EX_TOPMOST, "Rec", "Title", WS_POPUP | WS_CAPTION, 10, 10, 60, 50, 0, 0,
                                    0x1234, nullptr);
    // For a child the menu argument carries its identifier, here 77, which GWW_ID reads back.
    const HWND child = CreateWindow("Rec", "", WS_CHILD | WS_VISIBLE, 2, 3, 10, 10, top, 77, 0x1234, nullptr);
    const HWND owned = rec::Popup(RECT{0, 0, 5, 5}, 0, 0, child);  // the owner is the top-level ancestor
    EXPECT_EQ(GetWindowWord(top, GWW_HINSTANCE), 0x1234);
    EXPECT_EQ(GetWindowWord(child, GWW_ID), 77);
    EXPECT_EQ(GetWindowWord(child, GWW_HWNDPARENT), top);
    EXPECT_EQ(GetParent(child), top);
    // For a popup GetParent gives the owner, not a parent in the tree.
    EXPECT_EQ(GetParent(owned), top);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
    EXPECT_EQ(GetWindow(top, GW_CHILD), child);
    // WS_POPUP is the top bit, so the signed result is negative; the cast makes it comparable with
    // the unsigned style bits.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(top, GWL_STYLE)), WS_POPUP | WS_CAPTION);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(top, GWL_EXSTYLE)), WS_EX_TOPMOST);
    EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden

    char text[4];
    EXPECT_EQ(GetWindowTextLength(top), 5);
    // Four bytes hold three characters and the null, so "Title" is cut to "Tit" and the result is
    // 3, while the length above stays the full 5.
    EXPECT_EQ(GetWindowText(top, text, sizeof text), 3);
    EXPECT_STREQ(text, "Tit");
    SetWindowText(top, "New");
    char full[8];
    GetWindowText(top, full, sizeof full);
    EXPECT_STREQ(full, "New");
}

TEST_F(WmWindowTest, ClientRectIsTheWindowLessItsFrame) {
    const HWND framed = CreateWindow("Rec", "", WS_POPUP | WS_CAPTION, 10, 20, 60, 50, 0, 0, 0, nullptr);
    const HWND bare = rec::Popup(RECT{5, 6, 25, 16}, 0);
    // Frame widths are asked for by style rather than written as numbers, so the test holds
    // whatever the frame measures.
    const RECT in = user_internal::NonClientInsets(WS_POPUP | WS_CAPTION, 0);
    RECT r;
    GetClientRect(framed, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 60 - in.left - in.right);
    EXPECT_EQ(r.bottom, 50 - in.top - in.bottom);
    POINT p{0, 0};
    ClientToScreen(framed, &p);
    // The client origin (0, 0) lies inside the frame: the window's left edge at 10 plus the left
    // inset, and likewise 20 plus the top inset below.
    EXPECT_EQ(p.x, 10 + in.left);
    EXPECT_EQ(p.y, 20 + in.top);
    ScreenToClient(framed, &p);
    EXPECT_EQ(p.x, 0);
    GetClientRect(bare, &r);
    // Without a frame the client area is the whole window: 25 - 5 = 20 wide and 16 - 6 = 10 high.
    EXPECT_EQ(r.right, 20);
    EXPECT_EQ(r.bottom, 10);
    GetWindowRect(bare, &r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
}

TEST_F(WmWindowTest, TopmostStaysAboveAndOwnedWindowsStayAboveTheirOwner) {
    const HWND topmost = rec::Popup(RECT{0, 0, 10, 10}, WS_VISIBLE, WS_EX_TOPMOST);
    const HWND owner = rec::Popup(RECT{0, 0, 10, 10});
    const HWND owned = rec::Popup(RECT{0, 0, 10, 10}, WS_VISIBLE, 0, owner);
    const HWND other = rec::Popup(RECT{0, 0, 10, 10});
    // Each new window goes to the top of its own group: other above owned above owner, all of them
    // below topmost although it was created first.
    EXPECT_EQ(user_internal::ChildrenTopFirst(0), (std::vector<HWND>{topmost, other, owned, owner}));

    SetActiveWindow(owner);  // raising the owner raises its owned window above it
    EXPECT_EQ(user_internal::ChildrenTopFirst(0), (std::vector<HWND>{topmost, owned, owner, other}));
    // The point lies in all four windows, so the answer depends on the z-order alone.
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), topmost);

    // A window owned by a topmost one goes above it, though not topmost itself.
    const HWND prompt = rec::Popup(RECT{0, 0, 10, 10}, WS_VISIBLE, 0, topmost);
    EXPECT_EQ(user_internal::ChildrenTopFirst(0).front(), prompt);
    SetActiveWindow(other);
    // Activating other lifts it above the ordinary windows only; topmost and the prompt it owns
    // stay in front as a pair.
    EXPECT_EQ(user_internal::ChildrenTopFirst(0), (std::vector<HWND>{prompt, topmost, other, owned, owner}));
}

TEST_F(WmWindowTest, ChildrenKeepCreationOrderTopFirst) {
    const HWND parent = rec::Popup(RECT{0, 0, 50, 50});
    const HWND a = rec::Child(parent, RECT{0, 0, 10, 10}, 1);
    const HWND b = rec::Child(parent, RECT{0, 0, 10, 10}, 2);
    const HWND c = rec::Child(parent, RECT{0, 0, 10, 10}, 3);
    // The reverse of top-level windows: a new child goes to the bottom, so the first one created
    // stays on top.
    EXPECT_EQ(user_internal::ChildrenTopFirst(parent), (std::vector<HWND>{a, b, c}));
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDLAST), c);
    // All three children cover the point, and the hit test follows the same order, so the first
    // one wins.
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), a);
}

TEST_F(WmWindowTest, TheDesktopIsTheScreen) {
    const HWND desktop = GetDesktopWindow();
    EXPECT_TRUE(IsWindow(desktop));
    RECT r;
    GetWindowRect(desktop, &r);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 80);
    // No other window exists in this test, so the point falls through to the desktop.
    EXPECT_EQ(WindowFromPoint(POINT{3, 3}), desktop);
    EXPECT_FALSE(DestroyWindow(desktop));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 100);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 80);
    EXPECT_EQ(GetSystemMetrics(SM_PENWINDOWS), 0);
    // The metric and the inset used to lay out windows must agree, or programs that compute their
    // own dialog sizes would be off.
    EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), user_internal::NonClientInsets(WS_POPUP | WS_DLGFRAME, 0).left);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 0, 128));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
}

TEST_F(WmWindowTest, StartAgainAfterStopBeginsAfresh) {
    const HWND hwnd = rec::Popup(RECT{0, 0, 10, 10});
    SetTimer(hwnd, 1, 100, nullptr);
    // Stops with a window and a timer still alive, so neither may carry over into the next run.
    port::Stop();
    EXPECT_FALSE(port::Started());
    // The backend member is not renewed here and still refers to the first back end, so it must
    // not be used below. TearDown stops this second run.
    fake::StartFake(40, 30);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 40);
    EXPECT_NE(rec::Register(), 0);  // the old class went with the old run
    EXPECT_NE(rec::Popup(RECT{0, 0, 10, 10}), 0);
}

TEST_F(WmWindowTest, WinHelpRefusesAndProcInstancesCanBeRefused) {
    EXPECT_FALSE(WinHelp(0, "x.hlp", HELP_CONTEXT, 1));
    EXPECT_FALSE(WinHelp(0, "", HELP_QUIT, 0));
    auto proc = &rec::Proc;
    // The instance is the procedure's own address, with no separate thunk made for it.
    EXPECT_EQ(MakeProcInstance(proc, 0), proc);
    port::SetProcInstancesAvailable(false);
    EXPECT_EQ(MakeProcInstance(proc, 0), nullptr);
    // Put back so that the refusal does not carry over into a later test.
    port::SetProcInstancesAvailable(true);
}

}  // namespace
