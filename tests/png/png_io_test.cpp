// PNG in and out: round trips, the picture forms a user may hand us, and the three ways a file
// can be unusable. Fixtures are made here with our own writer.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/png/png_io.h"

namespace win::backend {
namespace {

// Each test gets a folder of its own, so names such as "bad.png" can be used in several tests
// without meeting. Errors are compared with the full path from Path(), since the reader and writer
// put the path they were given into their messages.
class PngTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, not a pointer to a literal: mkdtemp replaces the X's in place, and the
        // result is copied to dir_ afterwards.
        char dir[] = "/tmp/korvane-png-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
    }
    void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

    std::string Path(const char* name) const { return dir_ + "/" + name; }

    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file, so a ReadPng on the next line sees all the bytes.
    static void Spit(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Writes raw 8-bit samples in a format of libpng's simplified interface.
    static void WriteRaw(const std::string& path, int w, int h, png_uint_32 format, const std::vector<png_byte>& data) {
        // libpng wants the control structure zeroed and its version set before the call. The row
        // stride of 0 lets libpng work it out from width and format, so data must hold the rows
        // without padding.
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(w);
        image.height = static_cast<png_uint_32>(h);
        image.format = format;
        ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, data.data(), 0, nullptr)) << image.message;
    }

    std::string dir_;
};

TEST_F(PngTest, WhatIsWrittenReadsBackExactly) {
    // A stride wider than the picture; rows that fill several batches of the encoder and end its
    // checksum's 32-byte steps at every remainder; rows alike and rows of noise.
    struct Case { int w, h, stride; };
    for (const Case c : {Case{37, 11, 40}, {1, 1, 1}, {2, 70, 2}, {1000, 301, 1003}, {9000, 7, 9000}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // The padding beyond each row keeps this value. A writer that stepped by width instead of
        // stride would carry it into the picture and fail the comparison.
        std::vector<uint32_t> px(static_cast<size_t>(c.stride) * c.h, 0xFF123456u);
        Surface s{c.w, c.h, c.stride, px.data()};
        uint32_t next = 99;
        // Rows 2, 5, 8 and so on are noise, the others a smooth pattern. The mask keeps the top
        // byte zero, as the reader returns it; otherwise the exact comparison below could not
        // hold.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                s.row(y)[x] = y % 3 == 2 ? (next = next * 1103515245 + 12345) >> 8 & 0xFFFFFF
                                         : static_cast<uint32_t>((x * 7) << 16 | (y * 23) << 8 | (x ^ y)) & 0xFFFFFF;
        std::string error;
        ASSERT_TRUE(WritePng(Path("a.png"), s, error)) << error;

        Picture pic;
        ASSERT_TRUE(ReadPng(Path("a.png"), pic, error)) << error;
        ASSERT_EQ(pic.width, c.w);
        ASSERT_EQ(pic.height, c.h);
        // What was read is packed by width while the source steps by stride: for the 37-wide case,
        // row 1 starts at index 37 in pic and at 40 in px.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) ASSERT_EQ(pic.pixels[static_cast<size_t>(y) * c.w + x], s.row(y)[x]) << x << "," << y;
    }
}

TEST_F(PngTest, AWrongChecksumOfTheRowsIsDamage) {
    // The rows' Adler-32 is ours to write: the reader must check it, or the round trip above
    // would not. The last four bytes of the data chunk are changed and its CRC made right again.
    std::vector<uint32_t> px(50 * 40);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint32_t>(i * 40503u) & 0xFFFFFF;
    std::string error;
    ASSERT_TRUE(WritePng(Path("good.png"), Surface{50, 40, 50, px.data()}, error)) << error;
    std::string bytes = Slurp(Path("good.png"));
    const size_t idat = bytes.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // Goes through uint8_t because char may be signed: 0x80 would otherwise widen to 0xFFFFFF80
    // and spoil the length.
    const auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])); };
    // A PNG chunk is a big-endian length, four letters of type, the data, then a CRC. Length bytes
    // 00 00 17 A0 would give 6048. The data's last byte belongs to the Adler-32 only while this
    // first IDAT chunk holds the end of the stream.
    const size_t length = byte(idat - 4) << 24 | byte(idat - 3) << 16 | byte(idat - 2) << 8 | byte(idat - 1);
    bytes[idat + 4 + length - 1] = static_cast<char>(bytes[idat + 4 + length - 1] ^ 1);
    // The CRC covers the type and the data but not the length field, hence the start at "IDAT" and
    // the 4 extra bytes.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(&bytes[idat]), static_cast<uInt>(length + 4)));
    for (int i = 0; i < 4; ++i) bytes[idat + 4 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
    Spit(Path("bad.png"), bytes);

    Picture pic;
    // The untouched file must read first, so that the failure of the other can only come from the
    // changed checksum.
    ASSERT_TRUE(ReadPng(Path("good.png"), pic, error)) << error;
    EXPECT_FALSE(ReadPng(Path("bad.png"), pic, error));
    // rfind with position 0 tests for a prefix; the detail after the colon is left open.
    EXPECT_EQ(error.rfind(Path("bad.png") + " is truncated or damaged: ", 0), 0u) << error;
}

// Only the two ends of the alpha range are used, so the expected values involve no rounding:
// opaque red stays 0xFF0000 and invisible white becomes black. Grey 128 is repeated in all three
// channels as 0x808080.
TEST_F(PngTest, TransparencyIsShownOverBlackAndGreyExpandsToRgb) {
    // Two RGBA pixels: opaque red, fully transparent white.
    WriteRaw(Path("alpha.png"), 2, 1, PNG_FORMAT_RGBA, {255, 0, 0, 255, 255, 255, 255, 0});
    Picture pic;
    std::string error;
    ASSERT_TRUE(ReadPng(Path("alpha.png"), pic, error)) << error;
    EXPECT_EQ(pic.pixels, (std::vector<uint32_t>{0xFF0000u, 0x000000u}));

    WriteRaw(Path("grey.png"), 3, 1, PNG_FORMAT_GRAY, {0, 128, 255});
    ASSERT_TRUE(ReadPng(Path("grey.png"), pic, error)) << error;
    EXPECT_EQ(pic.pixels, (std::vector<uint32_t>{0x000000u, 0x808080u, 0xFFFFFFu}));
}

TEST_F(PngTest, AMissingFileIsNamedWithTheReason) {
    Picture pic;
    std::string error;
    EXPECT_FALSE(ReadPng(Path("nothing.png"), pic, error));
    EXPECT_EQ(error, "cannot open " + Path("nothing.png") + ": No such file or directory");
}

TEST_F(PngTest, SomethingElseIsNotAPng) {
    // The empty file and the signature cut after four of its eight bytes must give the same
    // message as foreign contents, not the one for damage.
    const char* const contents[] = {"", "GIF89a......", "\x89PNG", "just some text that is long enough\n"};
    for (const char* c : contents) {
        SCOPED_TRACE(c);
        Spit(Path("x.png"), c);
        Picture pic;
        std::string error;
        EXPECT_FALSE(ReadPng(Path("x.png"), pic, error));
        EXPECT_EQ(error, Path("x.png") + " is not a PNG file");
    }
    Picture pic;
    std::string error;
    EXPECT_FALSE(ReadPng(dir_, pic, error)) << "a folder";
}

TEST_F(PngTest, ATruncatedOrDamagedFileIsSaidToBeSo) {
    std::vector<uint32_t> px(64 * 64);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    std::string error;
    ASSERT_TRUE(WritePng(Path("full.png"), Surface{64, 64, 64, px.data()}, error)) << error;
    std::string bytes = Slurp(Path("full.png"));
    ASSERT_GT(bytes.size(), 100u);

    // All cuts keep the 8-byte signature, so the file still counts as a PNG. 12 ends after the
    // first chunk's length; 40 ends one byte short of the second chunk's header, as IHDR ends at
    // 33; the last drops the 12-byte IEND and one byte of the CRC before it.
    for (size_t keep : {size_t{12}, size_t{40}, bytes.size() / 2, bytes.size() - 13}) {
        SCOPED_TRACE(keep);
        Spit(Path("cut.png"), bytes.substr(0, keep));
        Picture pic;
        EXPECT_FALSE(ReadPng(Path("cut.png"), pic, error));
        EXPECT_EQ(error.rfind(Path("cut.png") + " is truncated or damaged: ", 0), 0u) << error;
    }

    std::string flipped = bytes;
    // XOR with a nonzero value changes the byte whatever it held, and the file keeps its length,
    // so only a check of the contents can notice.
    flipped[bytes.size() / 2] = static_cast<char>(flipped[bytes.size() / 2] ^ 0x55);
    Spit(Path("bad.png"), flipped);
    Picture pic;
    EXPECT_FALSE(ReadPng(Path("bad.png"), pic, error));
    EXPECT_EQ(error.rfind(Path("bad.png") + " is truncated or damaged: ", 0), 0u) << error;
}

TEST_F(PngTest, APictureTooWideIsRefusedBeforeItIsRead) {
    WriteRaw(Path("wide.png"), kMaxPictureSide + 1, 1, PNG_FORMAT_GRAY, std::vector<png_byte>(kMaxPictureSide + 1));
    Picture pic;
    std::string error;
    EXPECT_FALSE(ReadPng(Path("wide.png"), pic, error));
    // The limit is spelled out in the text, so a change of kMaxPictureSide needs a change here
    // too.
    EXPECT_EQ(error, Path("wide.png") + " is 16385x1 pixels; at most 16384 on each side is supported");
}

TEST_F(PngTest, WritingWhereNoFileCanBeIsAnError) {
    uint32_t px = 0;
    std::string error;
    EXPECT_FALSE(WritePng(Path("no/such/folder/f.png"), Surface{1, 1, 1, &px}, error));
    EXPECT_EQ(error.rfind("cannot write " + Path("no/such/folder/f.png") + ": ", 0), 0u) << error;
    // This path can be written, so the refusal has to come from the empty surface.
    EXPECT_FALSE(WritePng(Path("empty.png"), Surface{}, error));
}

TEST_F(PngTest, NoFrameIsLargerThanTheBoundForItsSize) {
    // Noise does not compress: the file comes close to the bound but never passes it.
    uint32_t next = 12345;
    for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {1000, 1}, {1, 1000}, {17, 301}, {640, 480}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        std::vector<uint32_t> px(static_cast<size_t>(w) * h);
        // The shift drops the generator's weakest low bits and leaves 24 bits of colour. The state
        // runs on from one size to the next.
        for (uint32_t& p : px) p = (next = next * 1103515245 + 12345) >> 8;
        std::string error;
        ASSERT_TRUE(WritePng(Path("noise.png"), Surface{w, h, w, px.data()}, error)) << error;
        // Three bytes a pixel, for example 921600 for 640x480. A file smaller than that was
        // compressed, and would say little about the upper bound.
        const uint64_t size = Slurp(Path("noise.png")).size(), samples = 3 * static_cast<uint64_t>(w) * h;
        EXPECT_LE(size, PngSizeAtMost(w, h));
        EXPECT_GE(size, samples) << "the pixels were not noise";
    }
}

}  // namespace
}  // namespace win::backend
