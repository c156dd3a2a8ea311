// Painting straight to the screen: update regions from showing, hiding and moving, erase and paint
// for the uncovered part only, contexts that never draw over a window above, the desktop picture.
#include <gtest/gtest.h>

#include "platform/api.h"
#include "platform/port.h"
#include "tests/platform/fake_backend.h"
#include "tests/platform/recorder.h"

namespace {

using namespace win;
using fake::FakeBackend;

constexpr uint32_t kBlack = 0x00000000;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kMark = 0x00123456;

class WmPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = &fake::StartFake(80, 60);
        // Black background: what a window erases is visible on screen.
        ASSERT_NE(rec::Register("Rec", static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
        ASSERT_NE(rec::Register("Bare"), 0);
        rec::Answers() = [this](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m != WM_PAINT) return std::nullopt;
            PAINTSTRUCT ps;
            BeginPaint(h, &ps);
            paints.push_back({h, ps.rcPaint, ps.fErase});
            EndPaint(h, &ps);
            return 0;
        };
        rec::Log().clear();
    }
    void TearDown() override {
        rec::Answers() = nullptr;
        port::Stop();
    }

    void Settle() {
        rec::Drain();
    }
    void Mark(int x, int y) { backend->Screen().row(y)[x] = kMark; }

    struct Paint {
        HWND hwnd;
        RECT rc;
        BOOL erase;
    };
    std::vector<Paint> paints;
    FakeBackend* backend = nullptr;
};

TEST_F(WmPaintTest, ANewWindowPaintsItselfAndEraseFillsItsBackground) {
    const HWND hwnd = rec::Popup(RECT{10, 10, 30, 20});
    Settle();
    EXPECT_EQ(rec::Messages(hwnd, {WM_ERASEBKGND, WM_PAINT}), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].rc.right, 20);
    EXPECT_EQ(paints[0].rc.bottom, 10);
    EXPECT_EQ(paints[0].erase, FALSE);  // erased by the class brush
    EXPECT_EQ(backend->Pixel(10, 10), kBlack);
    EXPECT_EQ(backend->Pixel(29, 19), kBlack);
    EXPECT_EQ(backend->Pixel(30, 19), FakeBackend::DesktopPixel(30, 19));
    EXPECT_EQ(backend->Pixel(9, 10), FakeBackend::DesktopPixel(9, 10));
    // Painted once: nothing more is due.
    rec::Log().clear();
    Settle();
    EXPECT_TRUE(rec::Messages(hwnd, {WM_PAINT}).empty());
}

TEST_F(WmPaintTest, AWindowWithoutBackgroundLeavesTheDesktopShowing) {
    const HWND hwnd = rec::Popup(RECT{0, 0, 80, 60}, WS_VISIBLE, 0, 0, "Bare");
    Settle();
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].erase, TRUE);  // nobody erased
    EXPECT_EQ(rec::Entries(hwnd, WM_ERASEBKGND).size(), 1u);
    for (int x : {0, 40, 79}) EXPECT_EQ(backend->Pixel(x, 30), FakeBackend::DesktopPixel(x, 30));
}

TEST_F(WmPaintTest, HidingAWindowRepaintsOnlyWhatItUncovers) {
    const HWND lower = rec::Popup(RECT{0, 0, 60, 40});
    Settle();
    const HWND upper = rec::Popup(RECT{20, 10, 50, 30}, WS_VISIBLE, 0, 0, "Bare");
    Settle();
    paints.clear();
    rec::Log().clear();
    Mark(5, 5);      // lower's own pixels, outside what the upper window covers
    Mark(30, 20);    // what the upper window shows
    Mark(55, 35);

    ShowWindow(upper, SW_HIDE);
    Settle();
    EXPECT_EQ(rec::Messages(lower, {WM_ERASEBKGND, WM_PAINT}), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_TRUE(rec::Messages(upper, {WM_ERASEBKGND, WM_PAINT}).empty());
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].hwnd, lower);
    EXPECT_EQ(paints[0].rc.left, 20);
    EXPECT_EQ(paints[0].rc.top, 10);
    EXPECT_EQ(paints[0].rc.right, 50);
    EXPECT_EQ(paints[0].rc.bottom, 30);
    EXPECT_EQ(backend->Pixel(30, 20), kBlack);  // erased again
    EXPECT_EQ(backend->Pixel(5, 5), kMark);     // untouched
    EXPECT_EQ(backend->Pixel(55, 35), kMark);

    // Shown again: only the upper window paints; the lower one keeps its pixels.
    paints.clear();
    ShowWindow(upper, SW_SHOW);
    Settle();
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].hwnd, upper);
}

TEST_F(WmPaintTest, AContextNeverDrawsOverAWindowAbove) {
    const HWND lower = rec::Popup(RECT{0, 0, 60, 40});
    rec::Popup(RECT{20, 10, 50, 30}, WS_VISIBLE, 0, 0, "Bare");
    Settle();
    Mark(30, 20);
    HDC hdc = GetDC(lower);
    RECT all{-100, -100, 200, 200};
    FillRect(hdc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(lower, hdc);
    EXPECT_EQ(backend->Pixel(30, 20), kMark);     // the upper window
    EXPECT_NE(backend->Pixel(20, 10), kWhite);    // its corner too
    EXPECT_EQ(backend->Pixel(19, 10), kWhite);    // the lower window beside it
    EXPECT_EQ(backend->Pixel(59, 39), kWhite);
    EXPECT_EQ(backend->Pixel(60, 39), FakeBackend::DesktopPixel(60, 39));  // beyond it
}

TEST_F(WmPaintTest, AHiddenWindowsContextDrawsNothing) {
    const HWND hwnd = rec::Popup(RECT{0, 0, 40, 40}, 0);
    HDC hdc = GetDC(hwnd);
    ASSERT_NE(hdc, 0);
    RECT all{0, 0, 40, 40};
    FillRect(hdc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(ReleaseDC(hwnd, hdc), 1);
    EXPECT_EQ(ReleaseDC(hwnd, hdc), 0);
    EXPECT_EQ(backend->Pixel(10, 10), FakeBackend::DesktopPixel(10, 10));
}

TEST_F(WmPaintTest, UncoveredDesktopGetsItsPictureBackAndIsPresented) {
    const HWND hwnd = rec::Popup(RECT{10, 10, 40, 30});
    Settle();
    ASSERT_EQ(backend->Pixel(15, 15), kBlack);
    backend->presented.clear();
    DestroyWindow(hwnd);
    Settle();
    for (int x : {10, 15, 39}) EXPECT_EQ(backend->Pixel(x, 29), FakeBackend::DesktopPixel(x, 29));
    RECT shown{};
    for (const RECT& r : backend->presented) UnionRect(&shown, &shown, &r);
    EXPECT_LE(shown.left, 10);
    EXPECT_GE(shown.right, 40);
    EXPECT_LE(shown.top, 10);
    EXPECT_GE(shown.bottom, 30);
}

// A back end that never shows the bare screen gets no copy of the desktop kept for it (a whole
// screen of memory): what a destroyed window leaves is not painted back.
TEST(WmDesktopCopy, KeptOnlyWhereTheBareScreenShows) {
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        auto owned = std::make_unique<FakeBackend>(80, 60);
        FakeBackend& backend = *owned;
        backend.bareScreenShown = shown;
        port::Start(std::move(owned));
        ASSERT_NE(rec::Register("Rec", static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
        const HWND hwnd = rec::Popup(RECT{10, 10, 40, 30});
        rec::Drain();
        ASSERT_EQ(backend.Pixel(15, 15), kBlack);
        DestroyWindow(hwnd);
        rec::Drain();
        EXPECT_EQ(backend.Pixel(15, 15), shown ? FakeBackend::DesktopPixel(15, 15) : kBlack);
        port::Stop();
    }
}

TEST_F(WmPaintTest, MovingWithoutRepaintCarriesThePixels) {
    const HWND hwnd = rec::Popup(RECT{10, 10, 30, 30});
    Settle();
    Mark(12, 13);
    paints.clear();
    MoveWindow(hwnd, 20, 15, 20, 20, FALSE);
    Settle();
    EXPECT_TRUE(paints.empty());                   // all of it showed before and after
    EXPECT_EQ(backend->Pixel(22, 18), kMark);      // the marked pixel went along
    EXPECT_EQ(backend->Pixel(12, 13), FakeBackend::DesktopPixel(12, 13));
    EXPECT_EQ(backend->Pixel(39, 34), kBlack);
    const auto moves = rec::Entries(hwnd, WM_MOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(20, 15));

    // Partly off the screen and back: what was off screen is painted.
    MoveWindow(hwnd, 70, 15, 20, 20, FALSE);
    Settle();
    paints.clear();
    MoveWindow(hwnd, 50, 15, 20, 20, FALSE);
    Settle();
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].rc.left, 10);
    EXPECT_EQ(paints[0].rc.right, 20);

    paints.clear();
    MoveWindow(hwnd, 0, 0, 20, 20, TRUE);
    Settle();
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].rc.right, 20);
}

TEST_F(WmPaintTest, ParentsPaintBeforeTheirChildrenAndInvalidationReachesChildren) {
    const HWND parent = rec::Popup(RECT{0, 0, 60, 40});
    const HWND child = rec::Child(parent, RECT{5, 5, 25, 25}, 1);
    Settle();
    paints.clear();
    InvalidateRect(parent, nullptr, TRUE);
    Settle();
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(paints[0].hwnd, parent);
    EXPECT_EQ(paints[1].hwnd, child);

    // A rectangle beside the child leaves the child alone.
    paints.clear();
    RECT side{40, 0, 60, 10};
    InvalidateRect(parent, &side, FALSE);
    Settle();
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].hwnd, parent);
    EXPECT_EQ(rec::Entries(parent, WM_ERASEBKGND).size(), 2u);  // not again for erase FALSE

    // Hiding the child gives its area back to the parent.
    paints.clear();
    ShowWindow(child, SW_HIDE);
    Settle();
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].hwnd, parent);
    EXPECT_EQ(paints[0].rc.left, 5);
    EXPECT_EQ(paints[0].rc.right, 25);
}

TEST_F(WmPaintTest, APaintThatIsNotValidatedDoesNotComeBackUntilSomethingNew) {
    const HWND hwnd = rec::Popup(RECT{0, 0, 20, 20}, WS_VISIBLE, 0, 0, "Bare");
    rec::Answers() = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_PAINT) return 0;  // ignores it
        return std::nullopt;
    };
    MSG msg;
    int paintsSeen = 0;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_PAINT) ++paintsSeen;
        DispatchMessage(&msg);
    }
    EXPECT_EQ(paintsSeen, 1);
    // Taken without dispatching at all: the same.
    InvalidateRect(hwnd, nullptr, FALSE);
    paintsSeen = 0;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) paintsSeen += msg.message == WM_PAINT;
    EXPECT_EQ(paintsSeen, 1);
    // What is still due is painted with the next invalidation.
    rec::Answers() = nullptr;
    RECT corner{0, 0, 1, 1};
    InvalidateRect(hwnd, &corner, FALSE);
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EXPECT_EQ(ps.rcPaint.right, 20);
    EndPaint(hwnd, &ps);
}

TEST_F(WmPaintTest, ValidateAndUpdateWindow) {
    const HWND hwnd = rec::Popup(RECT{0, 0, 20, 20});
    ValidateRect(hwnd, nullptr);
    Settle();
    EXPECT_TRUE(paints.empty());
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);  // paints at once, not from the loop
    EXPECT_EQ(paints.size(), 1u);
    Settle();
    EXPECT_EQ(paints.size(), 1u);
}

TEST_F(WmPaintTest, AFramedWindowGetsItsFramePaintedFirst) {
    const HWND hwnd = CreateWindow("Rec", "T", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 60, 50, 0, 0, 0, nullptr);
    Settle();
    EXPECT_EQ(rec::Messages(hwnd, {WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}),
              (std::vector<UINT>{WM_NCPAINT, WM_PAINT, WM_ERASEBKGND}));
    // The frame is drawn through the window's own context, the client area is left to the window.
    EXPECT_NE(backend->Pixel(0, 0), FakeBackend::DesktopPixel(0, 0));
}

}  // namespace
