// A contact sheet of a recorded run: frames picked at a fixed step, shrunk by a box filter and
// tiled into one picture with a thin grid between them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/png/png_io.h"

namespace sheet {

using win::backend::Picture;

// The frame files of a recording folder (frame-NNNNN.png), ordered by their number, which may
// outgrow the five padded digits; other files are left out.
std::vector<std::string> ListFrames(const std::string& dir);

// Every `every`-th of `frames`, starting with the first.
std::vector<std::string> PickEvery(const std::vector<std::string>& frames, int every);

// Each output pixel is the rounded mean of a `factor` x `factor` block; blocks cut by the right
// or bottom edge average the pixels they hold. `factor` 1 returns a copy.
Picture Shrink(const Picture& in, int factor);

struct Layout {
    int columns = 4;
    int grid = 1;                  // width of the lines between and around the tiles
    uint32_t gridColour = 0x808080;
};

// Tiles the pictures row by row, each run starting on a row of its own, every cell the size of
// the largest tile (smaller tiles sit at the cell's top left on the grid colour).
Picture Tile(const std::vector<std::vector<Picture>>& runs, const Layout& layout);

}  // namespace sheet
