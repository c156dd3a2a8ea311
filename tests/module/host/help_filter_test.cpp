// The F1 filter: which records it turns into HelpMessage, where it posts it, what it passes on.
#include "module/host/host.h"
#include "host_fixture.h"

namespace {

using host_test::HostTest;

// Hand-made message records are passed directly to the filter, and its decision is read from three
// places: the return value, the calls that reach the next hook, and the HelpMessage posts left in
// the queue. The fixture nests three windows, inner_ in control_ in dialog_, so that the search
// for the top-level window has levels to climb. HelpPosts empties the queue, so each call reports
// only what was posted since the last one.
int NextHookCalls = 0;
LRESULT CountingNextHook(int16_t, WPARAM, LPARAM) {
    ++NextHookCalls;
    // Differs from the filter's own answers 0 and 1, so a 7 proves that the result came from the
    // next hook.
    return 7;
}

class HelpFilterTest : public HostTest {
protected:
    void SetUp() override {
        NextHookCalls = 0;
        StartPlatform(320, 240);
        HelpMessage = RegisterWindowMessage("Screen Saver.Korvane Dur6");
        // The counting hook goes in first, so the second call returns it as the previous hook and
        // the filter can pass records on through HelpHook.
        SetWindowsHook(WH_MSGFILTER, &CountingNextHook);
        HelpHook = SetWindowsHook(WH_MSGFILTER, &HELPMESSAGEFILTERHOOKFUNCTION);
        WNDCLASS wc;
        wc.lpfnWndProc = &DefWindowProc;
        wc.lpszClassName = "Plain";
        RegisterClass(&wc);
        dialog_ = CreateWindowEx(0, "Plain", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
        control_ = CreateWindowEx(0, "Plain", "", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, dialog_, 101, 0, nullptr);
        inner_ = CreateWindowEx(0, "Plain", "", WS_CHILD | WS_VISIBLE, 1, 1, 5, 5, control_, 102, 0, nullptr);
    }
    LRESULT Filter(int16_t code, HWND hwnd, UINT message, WPARAM key) {
        MSG msg;
        msg.hwnd = hwnd;
        msg.message = message;
        msg.wParam = key;
        // The record lives on this stack frame, which is enough because the filter is called
        // directly and not through the queue.
        return HELPMESSAGEFILTERHOOKFUNCTION(code, 0, reinterpret_cast<LPARAM>(&msg));
    }
    // The windows that received HelpMessage, in order.
    std::vector<HWND> HelpPosts() {
        std::vector<HWND> to;
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == HelpMessage) {
                to.push_back(msg.hwnd);
            } else {
                DispatchMessage(&msg);
            }
        }
        return to;
    }
    HWND dialog_ = 0, control_ = 0, inner_ = 0;
};

TEST_F(HelpFilterTest, F1GoesToTheTopLevelWindowAndIsConsumed) {
    // The walk takes two steps from inner_, one from control_ and none from dialog_, and ends at
    // the same window each time.
    for (HWND from : {inner_, control_, dialog_}) {
        EXPECT_EQ(Filter(MSGF_DIALOGBOX, from, WM_KEYDOWN, VK_F1), 1);
        EXPECT_EQ(HelpPosts(), std::vector<HWND>{dialog_});
    }
    EXPECT_EQ(NextHookCalls, 0);
}

TEST_F(HelpFilterTest, EveryRepeatedF1PostsOneMore) {
    Filter(MSGF_DIALOGBOX, control_, WM_KEYDOWN, VK_F1);
    Filter(MSGF_DIALOGBOX, control_, WM_KEYDOWN, VK_F1);
    EXPECT_EQ(HelpPosts().size(), 2u);
}

TEST_F(HelpFilterTest, OtherRecordsArePassedOn) {
    struct Case {
        UINT message;
        WPARAM key;
    };
    // Each record misses in one respect, either the message or the key. In WM_CHAR the value of
    // VK_F1, 0x70, is the letter p, so the key alone must not decide.
    const Case cases[] = {{WM_SYSKEYDOWN, VK_F1}, {WM_KEYUP, VK_F1}, {WM_KEYDOWN, VK_F4}, {WM_CHAR, VK_F1}};
    for (const Case& c : cases) {
        NextHookCalls = 0;
        EXPECT_EQ(Filter(MSGF_DIALOGBOX, control_, c.message, c.key), 7);
        EXPECT_EQ(NextHookCalls, 1);
        EXPECT_TRUE(HelpPosts().empty());
    }
}

TEST_F(HelpFilterTest, NegativeCodesArePassedOnAndOtherLoopsAreAnsweredWithZero) {
    // By the hook convention a negative code is passed on unexamined, even with a record that
    // would otherwise match.
    EXPECT_EQ(Filter(-1, control_, WM_KEYDOWN, VK_F1), 7);
    EXPECT_EQ(NextHookCalls, 1);
    NextHookCalls = 0;
    EXPECT_EQ(Filter(MSGF_MENU, control_, WM_KEYDOWN, VK_F1), 0);
    EXPECT_EQ(NextHookCalls, 0);
    EXPECT_TRUE(HelpPosts().empty());
}

TEST_F(HelpFilterTest, F1WithoutAWindowIsConsumedWithoutAPost) {
    // The key counts as handled even though there is no window to post to.
    EXPECT_EQ(Filter(MSGF_DIALOGBOX, 0, WM_KEYDOWN, VK_F1), 1);
    EXPECT_TRUE(HelpPosts().empty());
    EXPECT_EQ(NextHookCalls, 0);
}

TEST_F(HelpFilterTest, AChildWhoseParentIsGoneIsItsOwnTarget) {
    // A child style with no parent: the walk stops at the child itself.
    HWND orphan = CreateWindowEx(0, "Plain", "", WS_POPUP, 0, 0, 5, 5, 0, 0, 0, nullptr);
    // The style is changed after creation because a child window cannot normally be created
    // without a parent.
    SetWindowLong(orphan, GWL_STYLE, static_cast<LONG>(WS_CHILD));
    EXPECT_EQ(Filter(MSGF_DIALOGBOX, orphan, WM_KEYDOWN, VK_F1), 1);
    EXPECT_EQ(HelpPosts(), std::vector<HWND>{orphan});
}

}  // namespace
