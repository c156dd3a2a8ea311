// The saver on the headless back end: a fixture picture whose every pixel tells where it came
// from, the virtual clock, a fresh profile folder, and helpers to tick and to look at the screen.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "module/host/host.h"
#include "module/common/module_state.h"
#include "platform/api.h"
#include "platform/backend/headless/headless.h"
#include "platform/gdi/internal.h"
#include "platform/port.h"
#include "module/resources/resources.h"
#include "module/saver/saver.h"

namespace saver_test {

// Red is the row, green the column, blue a marker with the high bits of both: distinct for every
// pixel of screens up to 2048 wide and high, and never black.
inline uint32_t Pattern(int x, int y) {
    const uint32_t r = static_cast<uint32_t>(y) & 0xFF, g = static_cast<uint32_t>(x) & 0xFF;
    const uint32_t b = 0x80 | ((static_cast<uint32_t>(x) >> 8 & 7) << 3) | (static_cast<uint32_t>(y) >> 8 & 7);
    return r << 16 | g << 8 | b;
}
constexpr uint32_t kBlack = 0x000000;

// A screen pixel (0x00RRGGBB) as GetPixel reports it (0x00BBGGRR).
inline win::COLORREF AsColorRef(uint32_t xrgb) {
    return (xrgb >> 16 & 0xFF) | (xrgb & 0xFF00) | (xrgb & 0xFF) << 16;
}

using PictureFn = std::function<uint32_t(int, int)>;

class SaverTest : public ::testing::Test {
protected:
    static constexpr uint32_t kSeed = 20240601;

    void StartPlatform(int w, int h, const PictureFn& picture = Pattern, uint32_t seed = kSeed) {
        if (profileDir_.empty()) {
            char tmpl[] = "/tmp/korvane-saver-XXXXXX";
            profileDir_ = mkdtemp(tmpl);
        }
        win::port::SetProfileDir(profileDir_);
        win::port::ForceSeed(seed);
        resources::Install();
        win::backend::Picture desktop;
        desktop.width = w;
        desktop.height = h;
        desktop.pixels.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) desktop.pixels[static_cast<size_t>(y) * w + x] = picture(x, y);
        auto backend = std::make_unique<win::backend::HeadlessBackend>(w, h, desktop);
        screen_ = &backend->Screen();
        win::port::Start(std::move(backend));
        width_ = w;
        height_ = h;
    }

    // What SaverWinMain does before saver mode, then the saver window itself.
    HWND CreateSaver() {
        ModuleInstance = 1;
        LoadString(ModuleInstance, 1007, SaverSection, sizeof SaverSection);
        EXPECT_EQ(CreateSaverWindow(ModuleInstance, 0), 1);
        return SaverWindow;
    }

    void Tick(WPARAM id = 200) { SendMessage(SaverWindow, WM_TIMER, id, 0); }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) Tick();
    }

    // Dispatches whatever is already queued (painting included) without letting the clock move.
    void PumpPending() {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TIMER || msg.message == WM_QUIT) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    void WriteSetting(const char* section, const char* key, const char* value) {
        ASSERT_TRUE(WritePrivateProfileString(section, key, value, "control.ini"));
    }
    void SetIntroType(const char* value) { WriteSetting("Screen Saver.Korvane", "introType", value); }

    std::filesystem::path ProfilePath() const { return std::filesystem::path(profileDir_) / "control.ini"; }
    std::string ProfileText() const {
        std::ifstream in(ProfilePath(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteProfileText(const std::string& text) {
        std::ofstream(ProfilePath(), std::ios::binary) << text;
    }

    uint32_t At(int x, int y) const { return screen_->row(y)[x]; }
    // Paints the whole screen as a drawing call would: recorded as changed, so that the drawing
    // layer knows nothing of what the rows held before.
    void Fill(uint32_t colour) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) screen_->row(y)[x] = colour;
        win::gdi_internal::AddDamage(win::RECT{0, 0, static_cast<int16_t>(width_), static_cast<int16_t>(height_)});
    }
    // True when every pixel of the rows [top, bottom) equals `expected(x, y)`.
    bool RowsAre(int top, int bottom, const PictureFn& expected) const {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < width_; ++x)
                if (At(x, y) != expected(x, y)) return false;
        return true;
    }
    bool ColumnsAre(int left, int right, const PictureFn& expected) const {
        for (int y = 0; y < height_; ++y)
            for (int x = left; x < right; ++x)
                if (At(x, y) != expected(x, y)) return false;
        return true;
    }
    bool AllBlack() const { return RowsAre(0, height_, [](int, int) { return kBlack; }); }
    uint64_t ScreenHash() const {
        uint64_t h = 1469598103934665603ull;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) h = (h ^ At(x, y)) * 1099511628211ull;
        return h;
    }

    void TearDown() override {
        if (win::port::Started()) win::port::Stop();
        ResetModuleState();
        win::port::ClearForcedSeed();
        if (!profileDir_.empty()) std::filesystem::remove_all(profileDir_);
    }

    win::backend::Surface* screen_ = nullptr;
    int width_ = 0, height_ = 0;
    std::string profileDir_;
};

// The values the generator gives after being seeded with `seed`. Leaves it freshly seeded again, as
// the saver window leaves it on creation.
inline std::vector<int16_t> DrawsAfterSeed(uint32_t seed, size_t count) {
    win::srand(seed);
    std::vector<int16_t> values;
    for (size_t i = 0; i < count; ++i) values.push_back(win::rand());
    win::srand(seed);
    return values;
}

}  // namespace saver_test
