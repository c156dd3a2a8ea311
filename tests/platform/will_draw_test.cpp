// A back end may still be reading what it was given to show when Present returns (the X server
// reads shared memory later): every change of the screen after a Present comes after WillDraw.
#include <gtest/gtest.h>

#include <vector>

#include "platform/api.h"
#include "platform/port.h"
#include "tests/platform/fake_backend.h"
#include "tests/platform/recorder.h"

namespace {

using namespace win;

// Keeps a copy of the screen from each Present until WillDraw: the screen must not differ from
// it before then.
class ReadingBackend : public fake::FakeBackend {
public:
    ReadingBackend() : FakeBackend(80, 60) {}

    void Present(const RECT* rects, size_t count) override {
        Check("a later Present");
        FakeBackend::Present(rects, count);
        const Surface& s = Screen();
        shown_.assign(s.pixels, s.pixels + static_cast<size_t>(s.stride) * s.height);
        reading_ = true;
    }
    void WillDraw() override {
        Check("WillDraw");
        reading_ = false;
        ++willDraws;
    }
    // The screen changed while the back end was still reading it: named by where it was seen.
    void Check(const char* where) {
        const Surface& s = Screen();
        if (reading_ && !std::equal(shown_.begin(), shown_.end(), s.pixels)) changedBefore.push_back(where);
    }

    using Surface = backend::Surface;
    int willDraws = 0;
    std::vector<const char*> changedBefore;

private:
    std::vector<uint32_t> shown_;
    bool reading_ = false;
};

TEST(WillDrawTest, EveryChangeOfTheScreenAfterAPresentWaitsForTheBackEnd) {
    auto owned = std::make_unique<ReadingBackend>();
    ReadingBackend& b = *owned;
    port::Start(std::move(owned));
    ASSERT_NE(rec::Register("Rec", static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);

    struct Step {
        const char* what;
        std::function<void(HWND)> run;
    };
    const Step steps[] = {
        {"erase and paint of a new window", [](HWND) {}},
        {"a fill through a window's context",
         [](HWND h) {
             HDC dc = GetDC(h);
             RECT r{2, 2, 8, 8};
             FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
             ReleaseDC(h, dc);
         }},
        {"a copy within the screen",
         [](HWND h) {
             HDC dc = GetDC(h);
             BitBlt(dc, 10, 0, 8, 8, dc, 0, 0, SRCCOPY);
             ReleaseDC(h, dc);
         }},
        {"a window moved: its pixels move on the screen", [](HWND h) { MoveWindow(h, 30, 20, 30, 20, FALSE); }},
        {"a window hidden: the desktop comes back", [](HWND h) { ShowWindow(h, SW_HIDE); }},
    };
    const HWND hwnd = rec::Popup(RECT{10, 10, 40, 30});
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = b.willDraws;
        step.run(hwnd);
        rec::Drain();  // presents what changed
        EXPECT_GT(b.willDraws, before);
        EXPECT_EQ(b.changedBefore, std::vector<const char*>{});
        b.changedBefore.clear();
    }
    DestroyWindow(hwnd);
    port::Stop();
}

}  // namespace
