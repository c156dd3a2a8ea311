// The message queue: order of retrieval, the quit message, sending against posting, peeking,
// message position and time, registered messages, the message-filter hook chain.
#include <gtest/gtest.h>

#include "platform/port.h"
#include "platform/api.h"
#include "tests/platform/fake_backend.h"
#include "tests/platform/recorder.h"

namespace {

using namespace win;
using fake::EventType;

// Drives the message loop by hand over posted messages and scripted events, and checks what comes
// out, in which order, and what the loop asks of the back end while idle. The fixture keeps one
// window over the whole 64 x 48 screen, so a pointer event on screen lands in it, and delivers its
// first paint before a test starts so that the queue begins empty. Tests that need no window start
// and stop the fake themselves. The hook tests share global variables, because a hook is a plain
// function and cannot capture state.
class WmQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = &fake::StartFake(64, 48);
        ASSERT_NE(rec::Register(), 0);
        hwnd = rec::Popup(RECT{0, 0, 64, 48});
        ASSERT_NE(hwnd, 0);
        rec::Drain();  // the first paint
        rec::Log().clear();
    }
    void TearDown() override { port::Stop(); }

    fake::FakeBackend* backend = nullptr;
    HWND hwnd = 0;
};

TEST_F(WmQueueTest, PostedMessagesComeInOrderAndQuitEndsTheLoopWithItsCode) {
    PostMessage(hwnd, WM_USER + 1, 1, 10);
    PostMessage(hwnd, WM_USER + 2, 2, 20);
    PostQuitMessage(7);
    // Posted after the quit request, still retrieved before it: the quit comes when nothing is posted.
    PostMessage(hwnd, WM_USER + 3, 3, 30);

    MSG msg;
    std::vector<UINT> seen;
    // GetMessage returns FALSE for WM_QUIT but still fills `msg`. The quit therefore never enters
    // `seen`, and its exit code can be read after the loop.
    while (GetMessage(&msg, 0, 0, 0)) {
        seen.push_back(msg.message);
        DispatchMessage(&msg);
    }
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7);
    ASSERT_EQ(rec::Entries(hwnd, WM_USER + 2).size(), 1u);
    EXPECT_EQ(rec::Entries(hwnd, WM_USER + 2)[0].lParam, 20);
}

TEST_F(WmQueueTest, SendCallsTheProcedureAtOncePostWaitsForTheLoop) {
    // Answers WM_USER with twice its wParam, so 21 must come back as 42: SendMessage returns the
    // procedure's own result. An empty optional leaves other messages to their usual handling.
    rec::Answers() = [](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER) return static_cast<LRESULT>(w) * 2;
        return std::nullopt;
    };
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 21, 0), 42);
    EXPECT_EQ(rec::Messages(hwnd, {WM_USER}).size(), 1u);

    EXPECT_TRUE(PostMessage(hwnd, WM_USER, 1, 0));
    // Still 1, the entry of the send. The posted message is logged only once Drain dispatches it.
    EXPECT_EQ(rec::Messages(hwnd, {WM_USER}).size(), 1u);
    rec::Drain();
    EXPECT_EQ(rec::Messages(hwnd, {WM_USER}).size(), 2u);
}

TEST_F(WmQueueTest, PostingToNoWindowFailsAndDestroyedWindowsLoseTheirMessages) {
    EXPECT_FALSE(PostMessage(0x7777, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(0x7777, WM_USER, 0, 0), 0);
    PostMessage(hwnd, WM_USER, 0, 0);
    DestroyWindow(hwnd);
    MSG msg;
    // The range lets through nothing but WM_USER, so other messages left over from the destruction
    // cannot make this succeed.
    EXPECT_FALSE(PeekMessage(&msg, 0, WM_USER, WM_USER, PM_REMOVE));
}

TEST_F(WmQueueTest, PeekNeverBlocksAndNoRemoveLeavesTheMessage) {
    MSG msg;
    // Counts how often the loop has waited in the back end. An unchanged count shows that the
    // empty peek returned at once.
    const int waits = backend->waits;
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(backend->waits, waits);

    PostMessage(hwnd, WM_USER, 5, 0);
    // PM_NOREMOVE reports the message and leaves it queued, so the next peek finds the same one
    // and takes it. The third then finds nothing.
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5);
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
}

TEST_F(WmQueueTest, RangeFilterSkipsOtherMessages) {
    PostMessage(hwnd, WM_USER + 1, 0, 0);
    PostMessage(hwnd, WM_USER + 5, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_USER + 5, WM_USER + 9, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 5);
    // The message that the filter passed over has kept its place in the queue and is found once
    // the range is open again.
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
}

TEST_F(WmQueueTest, InputComesAfterPostedMessagesAndCarriesPositionAndTime) {
    backend->now = 500;
    // The move is added before the post and yet must be retrieved after it: the kind of message
    // decides here, not the order of arrival.
    backend->AddPointer(EventType::PointerMove, 12, 34, win::backend::Button::Left, 500);
    PostMessage(hwnd, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_USER);
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_MOUSEMOVE);
    EXPECT_EQ(msg.time, 500u);
    // The position is packed with x in the low word and y in the high word: 12 + 34 * 65536 =
    // 2228236.
    EXPECT_EQ(GetMessagePos(), static_cast<DWORD>(MAKELPARAM(12, 34)));
    EXPECT_EQ(GetMessageTime(), 500);
    EXPECT_EQ(GetTickCount(), 500u);
}

TEST_F(WmQueueTest, AnIdleLoopWaitsWithoutDeadlineAndPresentsWhatWasDrawnFirst) {
    HDC hdc = GetDC(hwnd);
    RECT r{0, 0, 4, 4};
    FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(hwnd, hdc);
    // Drops what was presented so far, so that the first rectangle found below comes from the
    // GetMessage call.
    backend->presented.clear();
    MSG msg;
    // The fake ends its script with Terminate, whose default handling is the quit message.
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    ASSERT_FALSE(backend->deadlines.empty());
    // Nothing here sets a timer, so the loop has no moment at which it must wake by itself.
    EXPECT_EQ(backend->deadlines.back(), win::backend::kNoDeadline);
    // The drawn 4 x 4 square has to be presented by the loop itself, as the test never asks for
    // it. Its left and right edges, 0 and 4, match the filled rectangle.
    ASSERT_FALSE(backend->presented.empty());
    EXPECT_EQ(backend->presented[0].left, 0);
    EXPECT_EQ(backend->presented[0].right, 4);
}

TEST_F(WmQueueTest, TerminateCallsTheHandlerWhenOneIsSet) {
    int called = 0;
    // A set handler takes the place of the default quit, so it has to post the quit message
    // itself. The exit code 3 shows that the quit came from here.
    port::SetTerminateHandler([&] {
        ++called;
        PostQuitMessage(3);
    });
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(called, 1);
    EXPECT_EQ(msg.wParam, 3);
    // The handler refers to the local `called`, so it must be removed before that variable goes
    // out of scope.
    port::SetTerminateHandler(nullptr);
}

TEST_F(WmQueueTest, AfterDispatchSeesEveryDispatchedMessage) {
    std::vector<UINT> seen;
    // The callback runs for messages dispatched by the loop. It holds a reference to `seen`, which
    // is why it is taken off again at the end of the test.
    port::SetAfterDispatch([&](const MSG& m) { seen.push_back(m.message); });
    PostMessage(hwnd, WM_USER, 0, 0);
    PostMessage(hwnd, WM_USER + 1, 0, 0);
    rec::Drain();
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER, WM_USER + 1}));
    port::SetAfterDispatch(nullptr);
}

TEST(WmRegisterWindowMessageTest, OneNumberPerNameWithoutRegardToCase) {
    fake::StartFake();
    const UINT a = RegisterWindowMessage("Screen Saver.Korvane");
    // Registered messages are numbered from 0xC000 up, clear of the WM_USER range, so 0 is free to
    // report failure.
    EXPECT_GE(a, 0xC000);
    EXPECT_EQ(RegisterWindowMessage("SCREEN SAVER.korvane"), a);
    const UINT b = RegisterWindowMessage("Another");
    EXPECT_NE(b, a);
    EXPECT_GE(b, 0xC000);
    EXPECT_EQ(RegisterWindowMessage(""), 0);
    // Makes registration fail on demand, so that the failure result can be checked with an
    // ordinary name. It is switched off again before the run ends.
    port::SetRegisterWindowMessageFails(true);
    EXPECT_EQ(RegisterWindowMessage("Third"), 0);
    port::SetRegisterWindowMessageFails(false);
    port::Stop();
}

// ---- The message-filter hook chain -------------------------------------------------------------

std::vector<int> g_calls;
// The hook that was installed before FirstHook, as SetWindowsHook returned it. DefHookProc needs
// it to pass a message on; null ends the chain.
HOOKPROC g_nextOfFirst = nullptr;
HOOKPROC g_nextOfSecond = nullptr;
// When true, SecondHook reports the message as handled and the chain stops there.
bool g_secondHandles = false;

// Logs its number and hands the message on. As the oldest hook it has no successor, so the message
// ends up unhandled.
LRESULT FirstHook(int16_t code, WPARAM w, LPARAM l) {
    g_calls.push_back(1);
    return DefHookProc(code, w, l, &g_nextOfFirst);
}

LRESULT SecondHook(int16_t code, WPARAM w, LPARAM l) {
    g_calls.push_back(2);
    // For a message filter, lParam carries the address of the MSG given to CallMsgFilter.
    const MSG* m = reinterpret_cast<const MSG*>(l);
    EXPECT_EQ(code, MSGF_DIALOGBOX);
    EXPECT_EQ(m->message, WM_KEYDOWN);
    if (g_secondHandles) return 1;
    return DefHookProc(code, w, l, &g_nextOfSecond);
}

TEST(WmHookTest, TheNewestHookSeesTheMessageFirstAndPassesItOn) {
    fake::StartFake();
    MSG msg;
    msg.message = WM_KEYDOWN;
    EXPECT_FALSE(CallMsgFilter(&msg, MSGF_DIALOGBOX));  // no hook at all

    g_nextOfFirst = SetWindowsHook(WH_MSGFILTER, FirstHook);
    EXPECT_EQ(g_nextOfFirst, nullptr);
    // The return value is the hook that was newest until now. It must be stored before a message
    // is filtered, or SecondHook would have nobody to pass it to.
    g_nextOfSecond = SetWindowsHook(WH_MSGFILTER, SecondHook);
    EXPECT_EQ(g_nextOfSecond, &FirstHook);

    EXPECT_FALSE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
    EXPECT_EQ(g_calls, (std::vector<int>{2, 1}));

    g_calls.clear();
    g_secondHandles = true;
    // SecondHook returns 1 without calling DefHookProc, so the filter reports the message as
    // handled and FirstHook never sees it.
    EXPECT_TRUE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
    EXPECT_EQ(g_calls, (std::vector<int>{2}));

    g_calls.clear();
    EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, SecondHook));
    // The hook has already left the chain, so removing it a second time fails. FirstHook is
    // unaffected and becomes the first to be called.
    EXPECT_FALSE(UnhookWindowsHook(WH_MSGFILTER, SecondHook));
    EXPECT_FALSE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
    EXPECT_EQ(g_calls, (std::vector<int>{1}));

    // Stopping removes the hooks: a new run starts with none.
    port::Stop();
    // The global variables keep their values over the restart, so an empty `g_calls` can only mean
    // that the chain itself is empty.
    fake::StartFake();
    g_calls.clear();
    EXPECT_FALSE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
    EXPECT_TRUE(g_calls.empty());
    port::Stop();
}

}  // namespace
