// PNG files in and out of XRGB pixels: the headless desktop picture and the recorded frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/backend.h"

namespace win::backend {

// A picture held in memory, 0x00RRGGBB per pixel, rows packed.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// The largest width or height a picture may have; a larger one is refused rather than allocated.
constexpr int kMaxPictureSide = 16384;

// Reads `path` into `out`. On failure returns false and sets `error` to one line naming the file
// and saying why: missing or unreadable, not a PNG file, or truncated or damaged. Transparent
// pixels are shown over black.
bool ReadPng(const std::string& path, Picture& out, std::string& error);

// Writes the surface as an 8-bit RGB PNG. On failure returns false with a one-line `error`.
bool WritePng(const std::string& path, const Surface& surface, std::string& error);

// The most bytes WritePng writes for a surface of that size, whatever its pixels: the raw rows
// (a filter byte and three bytes a pixel), 1/128 of them more for deflate's stored blocks (at
// most 5 bytes a block, and every block but the last holds 2047 bytes of rows or more: under
// 1/400) and 1 KiB for the signature, the chunks' framing, zlib's and the last block's.
uint64_t PngSizeAtMost(int width, int height);

// The two halves of WritePng, for writers that encode away from the surface: the surface as
// the PNG file WritePng writes, and those bytes written to a file.
bool EncodePng(const Surface& surface, std::vector<uint8_t>& out, std::string& error);
// Writes `bytes` to `path` (created or truncated); the error names the file.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace win::backend
