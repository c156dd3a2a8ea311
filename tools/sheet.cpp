/*
 * Turns folders of numbered frames into one tiled picture. ListFrames and PickEvery work on file
 * paths alone, while Shrink and Tile work on pictures in memory, so the caller reads the files in
 * between. Pixels are packed row after row with no padding, red in bits 16 to 23, then green, then
 * blue. Step, factor, columns and grid width are raised to their least usable value instead of
 * being refused.
 */
#include "tools/sheet.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <utility>

namespace sheet {

namespace {

// The number in "frame-NNNNN.png", or -1 for any other name.
long FrameNumber(const std::string& name) {
    constexpr std::string_view prefix = "frame-", suffix = ".png";
    // The strict size test leaves at least one character between prefix and suffix, which the read
    // of *first below relies on.
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return -1;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size() - suffix.size();
    long n = 0;
    auto [end, ec] = std::from_chars(first, last, n);
    // from_chars takes a minus sign, so without the sign test "frame--0.png" would pass as frame
    // 0. A number too large for long sets ec and gives -1.
    return ec == std::errc() && end == last && *first != '-' && *first != '+' ? n : -1;
}

}  // namespace

std::vector<std::string> ListFrames(const std::string& dir) {
    std::vector<std::pair<long, std::string>> found;
    std::error_code ec;
    // With `ec` given, a folder that cannot be opened yields no entries instead of throwing, so
    // the result is an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        long n = FrameNumber(entry.path().filename().string());
        if (n >= 0 && entry.is_regular_file()) found.emplace_back(n, entry.path().string());
    }
    // Sorting by number puts frame-100000 after frame-99999, where text order would put it before.
    // Equal numbers fall back to the path.
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& [n, path] : found) paths.push_back(std::move(path));
    return paths;
}

std::vector<std::string> PickEvery(const std::vector<std::string>& frames, int every) {
    std::vector<std::string> picked;
    const size_t step = static_cast<size_t>(std::max(every, 1));
    // With 45 frames and a step of 20 this takes indices 0, 20 and 40; the last frame gets no
    // special place.
    for (size_t i = 0; i < frames.size(); i += step) picked.push_back(frames[i]);
    return picked;
}

Picture Shrink(const Picture& in, int factor) {
    factor = std::max(factor, 1);
    Picture out;
    // Rounded up so that a cut block keeps its pixel: width 10 with factor 4 gives 3, from blocks
    // 4, 4 and 2 wide.
    out.width = (in.width + factor - 1) / factor;
    out.height = (in.height + factor - 1) / factor;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    for (int oy = 0; oy < out.height; ++oy) {
        const int y0 = oy * factor, y1 = std::min(y0 + factor, in.height);
        for (int ox = 0; ox < out.width; ++ox) {
            const int x0 = ox * factor, x1 = std::min(x0 + factor, in.width);
            uint32_t r = 0, g = 0, b = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    uint32_t p = in.pixels[static_cast<size_t>(y) * in.width + x];
                    r += p >> 16 & 0xFF, g += p >> 8 & 0xFF, b += p & 0xFF;
                }
            // Adding half of n before dividing rounds to nearest: a sum of 11 over 4 pixels gives
            // 13 / 4 = 3, not 2.
            const uint32_t n = static_cast<uint32_t>((y1 - y0) * (x1 - x0)), half = n / 2;
            out.pixels[static_cast<size_t>(oy) * out.width + ox] =
                (r + half) / n << 16 | (g + half) / n << 8 | (b + half) / n;
        }
    }
    return out;
}

Picture Tile(const std::vector<std::vector<Picture>>& runs, const Layout& layout) {
    const int columns = std::max(layout.columns, 1), grid = std::max(layout.grid, 0);
    int cellW = 0, cellH = 0, rows = 0, used = 0;
    for (const auto& run : runs) {
        for (const Picture& p : run) cellW = std::max(cellW, p.width), cellH = std::max(cellH, p.height);
        rows += static_cast<int>((run.size() + columns - 1) / columns);
        // The sheet is only as wide as its fullest row, so two tiles with four columns allowed
        // leave no empty cells beside them.
        used = std::max(used, static_cast<int>(std::min<size_t>(run.size(), columns)));
    }
    Picture out;
    if (rows == 0 || cellW == 0 || cellH == 0) return out;
    // One grid line leads each cell and one closes the row: four cells 160 wide with grid 1 make 4
    // * 161 + 1 = 645.
    out.width = used * (cellW + grid) + grid;
    out.height = rows * (cellH + grid) + grid;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, layout.gridColour);
    int row = 0;
    for (const auto& run : runs) {
        for (size_t i = 0; i < run.size(); ++i) {
            const Picture& p = run[i];
            const int left = grid + static_cast<int>(i % columns) * (cellW + grid);
            const int top = grid + (row + static_cast<int>(i / columns)) * (cellH + grid);
            for (int y = 0; y < p.height; ++y)
                std::copy_n(p.pixels.begin() + static_cast<ptrdiff_t>(y) * p.width, p.width,
                            out.pixels.begin() + static_cast<ptrdiff_t>(top + y) * out.width + left);
        }
        // Must match the row count summed above, or later runs would be copied outside the
        // picture. Runs of 5 and 2 tiles in 4 columns take 2 and 1 rows.
        row += static_cast<int>((run.size() + columns - 1) / columns);
    }
    return out;
}

}  // namespace sheet
