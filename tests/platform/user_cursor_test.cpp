// The cursor follows the window under a still pointer: a window that comes or goes under it (shown,
// hidden, created, destroyed, moved, restacked) sets the cursor as a mouse move would, so that a
// saver's window hides the pointer the moment it shows and a dialog's arrow shows it again.
#include <gtest/gtest.h>

#include <functional>

#include "platform/api.h"
#include "platform/port.h"
#include "platform/user/internal.h"
#include "tests/platform/fake_backend.h"
#include "tests/platform/recorder.h"

namespace {

using namespace win;

constexpr POINT kPointer{50, 40};
const LPARAM kClientMove = MAKELPARAM(user_internal::HTCLIENT, WM_MOUSEMOVE);

// A saver's window: no class cursor, and the pointer hidden whenever the cursor is its to set.
LRESULT SaverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETCURSOR) {
        rec::Log().push_back({hwnd, message, wParam, lParam});
        SetCursor(0);
        return TRUE;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class WmCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec::Log().clear();
        backend = &fake::StartFake(100, 80, kPointer);
        ASSERT_NE(rec::Register(), 0);  // an arrow cursor
        WNDCLASS wc;
        wc.lpfnWndProc = SaverProc;
        wc.lpszClassName = "Saver";
        ASSERT_NE(RegisterClass(&wc), 0);
    }
    void TearDown() override { port::Stop(); }

    HWND CreateSaver() {
        return CreateWindow("Saver", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, 0, 0, 0, nullptr);
    }
    // A turn of the message loop, without any input.
    static void Turn() {
        MSG msg;
        PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE);
        rec::Drain();
    }
    static size_t SetCursors(HWND hwnd) { return rec::Entries(hwnd, WM_SETCURSOR).size(); }

    fake::FakeBackend* backend = nullptr;
};

TEST_F(WmCursorTest, TheSaverWindowHidesThePointerAsSoonAsItShows) {
    const HWND saver = CreateSaver();
    ASSERT_TRUE(backend->pointerShown);
    Turn();  // the back end has no input at all to give
    EXPECT_FALSE(backend->pointerShown);
    const auto set = rec::Entries(saver, WM_SETCURSOR);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].wParam, saver);
    EXPECT_EQ(set[0].lParam, kClientMove);
}

TEST_F(WmCursorTest, AWindowComingUnderThePointerSetsItsCursorAndTheSaverHidesItWhenItGoes) {
    struct Case {
        const char* name;
        std::function<HWND(HWND saver)> make;  // the arrow window, not under the pointer yet
        std::function<void(HWND w, HWND saver)> come, go;
    };
    const RECT over{40, 30, 70, 60}, beside{0, 0, 20, 20};
    const auto popup = [](RECT r, DWORD style) { return [=](HWND) { return rec::Popup(r, style); }; };
    const Case cases[] = {
        {"shown and hidden", popup(over, 0), [](HWND w, HWND) { ShowWindow(w, SW_SHOWNORMAL); },
         [](HWND w, HWND) { ShowWindow(w, SW_HIDE); }},
        {"created and destroyed", [](HWND) { return HWND{0}; },
         [&](HWND, HWND) { rec::Popup(over, WS_VISIBLE); },
         [](HWND, HWND) { DestroyWindow(WindowFromPoint(kPointer)); }},
        {"moved in and out", popup(beside, WS_VISIBLE), [](HWND w, HWND) { MoveWindow(w, 40, 30, 30, 30, TRUE); },
         [](HWND w, HWND) { MoveWindow(w, 0, 0, 20, 20, TRUE); }},
        {"raised and lowered by activation",
         [=](HWND saver) {
             HWND w = rec::Popup(over, WS_VISIBLE);
             SetActiveWindow(saver);
             return w;
         },
         [](HWND w, HWND) { SetActiveWindow(w); }, [](HWND, HWND saver) { SetActiveWindow(saver); }},
    };
    for (const Case& c : cases) {
        const HWND saver = CreateSaver();
        HWND w = c.make(saver);
        Turn();
        ASSERT_FALSE(backend->pointerShown) << c.name;
        rec::Log().clear();

        c.come(w, saver);
        Turn();
        EXPECT_TRUE(backend->pointerShown) << c.name;
        const HWND arrow = WindowFromPoint(kPointer);
        EXPECT_NE(arrow, saver) << c.name;
        const auto set = rec::Entries(arrow, WM_SETCURSOR);
        ASSERT_EQ(set.size(), 1u) << c.name;
        EXPECT_EQ(set[0].lParam, kClientMove) << c.name;

        rec::Log().clear();
        c.go(arrow, saver);
        Turn();
        EXPECT_FALSE(backend->pointerShown) << c.name;
        EXPECT_EQ(SetCursors(saver), 1u) << c.name;

        DestroyWindow(saver);
        if (IsWindow(arrow)) DestroyWindow(arrow);
        Turn();
    }
}

TEST_F(WmCursorTest, ChangesThatLeaveTheWindowUnderThePointerSendNothing) {
    const HWND saver = CreateSaver();
    Turn();
    rec::Log().clear();
    const HWND w = rec::Popup(RECT{0, 0, 20, 20}, WS_VISIBLE);
    Turn();
    MoveWindow(w, 5, 5, 20, 20, TRUE);
    ShowWindow(w, SW_HIDE);
    Turn();
    EXPECT_EQ(SetCursors(saver), 0u);
    EXPECT_EQ(SetCursors(w), 0u);
    EXPECT_FALSE(backend->pointerShown);
    // Many changes in one turn: one WM_SETCURSOR, from the window that ends up under the pointer.
    MoveWindow(w, 40, 30, 20, 20, FALSE);
    ShowWindow(w, SW_SHOWNORMAL);
    ShowWindow(w, SW_HIDE);
    ShowWindow(w, SW_SHOWNORMAL);
    Turn();
    EXPECT_EQ(SetCursors(w), 1u);
    EXPECT_EQ(SetCursors(saver), 0u);
    Turn();
    EXPECT_EQ(SetCursors(w), 1u) << "a turn without changes sends nothing";
}

TEST_F(WmCursorTest, ADialogOverTheSaverShowsThePointerAndItsOwnerTakesNoneWhileDisabled) {
    static const port::DialogTemplate kTemplates[] = {
        {7000, WS_POPUP | WS_VISIBLE | WS_CAPTION, 4, 4, 60, 40, "D", 8, "Arial", nullptr, 0},
    };
    port::SetDialogTemplates(kTemplates, std::size(kTemplates));
    const HWND saver = CreateSaver();
    Turn();
    ASSERT_FALSE(backend->pointerShown);
    const HWND dialog = CreateDialog(0, MAKEINTRESOURCE(7000), saver, [](HWND, UINT, WPARAM, LPARAM) -> BOOL {
        return FALSE;
    });
    ASSERT_NE(dialog, 0);
    EnableWindow(saver, FALSE);
    Turn();
    ASSERT_EQ(WindowFromPoint(kPointer), dialog);
    EXPECT_TRUE(backend->pointerShown);

    rec::Log().clear();
    ShowWindow(dialog, SW_HIDE);  // the disabled saver is under the pointer now: the cursor stays
    Turn();
    EXPECT_EQ(SetCursors(saver), 0u);
    EXPECT_TRUE(backend->pointerShown);

    EnableWindow(saver, TRUE);
    DestroyWindow(dialog);
    Turn();
    EXPECT_EQ(SetCursors(saver), 1u);
    EXPECT_FALSE(backend->pointerShown);
}

}  // namespace
