// The contact sheet: which frames it takes, how it shrinks them and where the tiles land.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "tools/sheet.h"

namespace sheet {
namespace {

Picture Filled(int w, int h, uint32_t colour) {
    Picture p;
    p.width = w, p.height = h;
    p.pixels.assign(static_cast<size_t>(w) * h, colour);
    return p;
}

uint32_t At(const Picture& p, int x, int y) { return p.pixels[static_cast<size_t>(y) * p.width + x]; }

TEST(SheetShrink, EachChannelIsTheRoundedMeanOfItsBlock) {
    Picture in = Filled(2, 2, 0);
    // Red 0,0,0,1 (mean 0.25: down), green 1,1,1,0 (0.75: up), blue 10,20,30,41 (25.25).
    in.pixels = {0x00010A, 0x000114, 0x00011E, 0x010029};
    Picture out = Shrink(in, 2);
    ASSERT_EQ(out.width, 1);
    ASSERT_EQ(out.height, 1);
    EXPECT_EQ(out.pixels[0], 0x000119u);
}

TEST(SheetShrink, BlocksCutByTheEdgesAverageOnlyTheirOwnPixels) {
    // 5 x 3 by 2: the last column and the last row are half blocks.
    Picture in = Filled(5, 3, 0x000000);
    for (int y = 0; y < 3; ++y) in.pixels[static_cast<size_t>(y) * 5 + 4] = 0x0000FF;  // right column blue
    for (int x = 0; x < 5; ++x) in.pixels[static_cast<size_t>(2) * 5 + x] = 0xFF0000;  // bottom row red
    Picture out = Shrink(in, 2);
    ASSERT_EQ(out.width, 3);
    ASSERT_EQ(out.height, 2);
    EXPECT_EQ(At(out, 0, 0), 0x000000u);
    EXPECT_EQ(At(out, 2, 0), 0x0000FFu);  // a 1 x 2 block, all blue: not darkened by missing pixels
    EXPECT_EQ(At(out, 1, 1), 0xFF0000u);  // a 2 x 1 block, all red
    EXPECT_EQ(At(out, 2, 1), 0xFF0000u);  // the corner pixel alone, painted red last
}

TEST(SheetShrink, FactorOneKeepsEveryPixel) {
    Picture in = Filled(3, 2, 0);
    in.pixels = {1, 2, 3, 0xFFFFFF, 0x808080, 0x123456};
    Picture out = Shrink(in, 1);
    EXPECT_EQ(out.width, 3);
    EXPECT_EQ(out.height, 2);
    EXPECT_EQ(out.pixels, in.pixels);
}

TEST(SheetTile, RunsStartOnRowsOfTheirOwnWithGridLinesBetweenTiles) {
    const uint32_t grid = 0x808080;
    // Run one: three 2 x 2 tiles over two columns (two rows, the last cell empty); run two: one.
    std::vector<std::vector<Picture>> runs = {
        {Filled(2, 2, 0x000001), Filled(2, 2, 0x000002), Filled(2, 2, 0x000003)},
        {Filled(2, 2, 0x000004)},
    };
    Picture out = Tile(runs, Layout{2, 1, grid});
    ASSERT_EQ(out.width, 2 * 3 + 1);
    ASSERT_EQ(out.height, 3 * 3 + 1);
    struct Cell { int x, y; uint32_t colour; };
    for (Cell c : {Cell{1, 1, 1}, Cell{4, 1, 2}, Cell{1, 4, 3}, Cell{4, 4, grid}, Cell{1, 7, 4}, Cell{4, 7, grid}}) {
        SCOPED_TRACE(testing::Message() << "cell at " << c.x << "," << c.y);
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) EXPECT_EQ(At(out, c.x + dx, c.y + dy), c.colour);
    }
    for (int y = 0; y < out.height; ++y) {
        EXPECT_EQ(At(out, 0, y), grid);
        EXPECT_EQ(At(out, 3, y), grid);
        EXPECT_EQ(At(out, 6, y), grid);
    }
    for (int x = 0; x < out.width; ++x)
        for (int y : {0, 3, 6, 9}) EXPECT_EQ(At(out, x, y), grid);
}

TEST(SheetTile, CellsTakeTheLargestTileAndAShortRunNarrowsNothing) {
    std::vector<std::vector<Picture>> runs = {{Filled(3, 1, 7), Filled(1, 2, 9)}};
    Picture out = Tile(runs, Layout{4, 1, 0xAAAAAA});
    // Two columns used of four; cells 3 x 2.
    ASSERT_EQ(out.width, 2 * 4 + 1);
    ASSERT_EQ(out.height, 1 * 3 + 1);
    EXPECT_EQ(At(out, 3, 1), 7u);
    EXPECT_EQ(At(out, 1, 2), 0xAAAAAAu);  // below the one-row tile
    EXPECT_EQ(At(out, 5, 2), 9u);
    EXPECT_EQ(At(out, 6, 1), 0xAAAAAAu);  // right of the one-column tile
}

TEST(SheetTile, NothingToTileGivesAnEmptyPicture) {
    EXPECT_EQ(Tile({}, Layout{}).width, 0);
    EXPECT_EQ(Tile({{}, {}}, Layout{}).pixels.size(), 0u);
}

class SheetFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/korvane-sheet-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
    }
    void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
    void Touch(const std::string& name) { std::ofstream(dir_ + "/" + name) << "x"; }
    std::string dir_;
};

TEST_F(SheetFramesTest, FramesAreOrderedByNumberAndOtherFilesLeftOut) {
    for (const char* name : {"frame-00010.png", "frame-100000.png", "frame-00002.png", "frame-99999.png",
                             "frame-abc.png", "frame-.png", "frame--0001.png", "frame-00003.png.tmp",
                             "notes.txt", "frame-00001.PNG"})
        Touch(name);
    std::vector<std::string> frames = ListFrames(dir_);
    std::vector<std::string> expected;
    for (const char* name : {"frame-00002.png", "frame-00010.png", "frame-99999.png", "frame-100000.png"})
        expected.push_back(dir_ + "/" + name);
    EXPECT_EQ(frames, expected);
}

TEST_F(SheetFramesTest, AMissingFolderHasNoFrames) { EXPECT_TRUE(ListFrames(dir_ + "/missing").empty()); }

TEST(SheetPick, TakesTheFirstAndEveryNthAfterIt) {
    std::vector<std::string> frames;
    for (int i = 1; i <= 45; ++i) frames.push_back(std::to_string(i));
    struct Case { int every; std::vector<std::string> expected; };
    for (const Case& c : {Case{20, {"1", "21", "41"}}, Case{45, {"1"}}, Case{100, {"1"}},
                          Case{15, {"1", "16", "31"}}}) {
        SCOPED_TRACE(c.every);
        EXPECT_EQ(PickEvery(frames, c.every), c.expected);
    }
    EXPECT_EQ(PickEvery(frames, 1).size(), 45u);
    EXPECT_TRUE(PickEvery({}, 20).empty());
}

}  // namespace
}  // namespace sheet
