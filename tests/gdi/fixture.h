// A small screen in memory that the drawing layer draws on directly, without windows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/backend/backend.h"
#include "platform/gdi/internal.h"
#include "platform/port.h"

namespace gdi_test {

using namespace win;

class GdiTest : public ::testing::Test {
protected:
    static constexpr int kW = 40, kH = 30;
    static constexpr uint32_t kBackground = 0x00123456;

    void SetUp() override { Attach(kW, kH); }
    void TearDown() override { gdi_internal::ResetAll(); }

    void Attach(int w, int h) {
        pixels_.assign(static_cast<size_t>(w) * h, kBackground);
        screen_ = {w, h, w, pixels_.data()};
        gdi_internal::AttachScreen(&screen_);
    }

    // A context over the whole screen, or clipped to `clip`, with its logical origin at `origin`.
    HDC ScreenDC(std::vector<RECT> clip = {}, POINT origin = {}) {
        if (clip.empty()) clip.push_back(RECT{0, 0, static_cast<int16_t>(screen_.width), static_cast<int16_t>(screen_.height)});
        return gdi_internal::CreateScreenDC(origin, clip);
    }

    uint32_t& At(int x, int y) { return pixels_[static_cast<size_t>(y) * screen_.width + x]; }

    // Fills the screen with a pattern in which every pixel differs.
    void Pattern() {
        for (int y = 0; y < screen_.height; ++y)
            for (int x = 0; x < screen_.width; ++x) At(x, y) = static_cast<uint32_t>((x * 7 + 1) << 16 | (y * 5 + 3) << 8 | ((x ^ y) & 0xFF));
    }

    // The pixels of one row as text: '#' for `ink`, '.' for anything else.
    std::string Row(int y, uint32_t ink, int x1 = 0, int x2 = -1) {
        if (x2 < 0) x2 = screen_.width;
        std::string s;
        for (int x = x1; x < x2; ++x) s += At(x, y) == ink ? '#' : '.';
        return s;
    }

    int Count(uint32_t value) {
        int n = 0;
        for (uint32_t p : pixels_) n += p == value;
        return n;
    }

    std::vector<uint32_t> pixels_;
    backend::Surface screen_;
};

// A screen pixel (0x00RRGGBB) as the COLORREF that names it.
inline COLORREF ToRef(uint32_t pixel) { return ((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF); }

inline RECT R(int l, int t, int r, int b) {
    return RECT{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
}

}  // namespace gdi_test
