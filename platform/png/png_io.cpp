// Pictures are read with libpng's simplified interface, which keeps its setjmp error handling
// inside the library, so no longjmp ever crosses our frames. Frames are written with zlib alone.
#include "platform/png/png_io.h"
#include "platform/messages.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace win::backend {

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

struct ImageFreer {
    void operator()(png_image* image) const { png_image_free(image); }
};

std::string Describe(const char* message) { return message && *message ? message : Tr("unknown error"); }

}  // namespace

bool ReadPng(const std::string& path, Picture& out, std::string& error) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = Fill(Tr("cannot open {1}: {2}"), {path, std::strerror(errno)});
        return false;
    }
    png_byte signature[8];
    size_t got = std::fread(signature, 1, sizeof signature, file.get());
    if (got < sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0) {
        // A file cut inside the signature is indistinguishable from one that never was a PNG.
        error = Fill(Tr("{1} is not a PNG file"), {path});
        return false;
    }
    std::rewind(file.get());

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    std::unique_ptr<png_image, ImageFreer> guard(&image);
    if (!png_image_begin_read_from_stdio(&image, file.get())) {
        error = Fill(Tr("{1} is truncated or damaged: {2}"), {path, Describe(image.message)});
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > kMaxPictureSide ||
        image.height > kMaxPictureSide) {
        error = Fill(Tr("{1} is {2}x{3} pixels; at most {4} on each side is supported"),
                     {path, std::to_string(image.width), std::to_string(image.height), std::to_string(kMaxPictureSide)});
        return false;
    }
    image.format = PNG_FORMAT_BGR;
    const size_t width = image.width, height = image.height;
    std::vector<png_byte> rgb(width * height * 3);
    png_color black{0, 0, 0};
    if (!png_image_finish_read(&image, &black, rgb.data(), 0, nullptr)) {
        error = Fill(Tr("{1} is truncated or damaged: {2}"), {path, Describe(image.message)});
        return false;
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.pixels.resize(width * height);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const png_byte* p = &rgb[i * 3];
        out.pixels[i] = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
    return true;
}

namespace {

void PutBigEndian(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24), at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8), at[3] = static_cast<uint8_t>(value);
}

// Closes the chunk whose length field is at `start`: its length, then the CRC of type and data.
void EndChunk(std::vector<uint8_t>& out, size_t start) {
    const size_t length = out.size() - start - 8;
    PutBigEndian(&out[start], static_cast<uint32_t>(length));
    const uint32_t crc = static_cast<uint32_t>(crc32(0, &out[start + 4], static_cast<uInt>(length + 4)));
    out.resize(out.size() + 4);
    PutBigEndian(&out[out.size() - 4], crc);
}

void Chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t length) {
    const size_t start = out.size();
    out.resize(start + 8);
    std::memcpy(&out[start + 4], type, 4);
    out.insert(out.end(), data, data + length);
    EndChunk(out, start);
}

// zlib's memory level: its hash table has 2^(level + 7) entries, which it walks whenever its window
// moves, and a block holds at most 2^(level + 6) - 1 symbols. Below 4 the stored blocks of noise
// would pass the margin of PngSizeAtMost.
constexpr int kMemLevel = 5;

struct DeflateEnder {
    void operator()(z_stream* z) const { deflateEnd(z); }
};

// Adler-32, the checksum that ends the zlib stream, of `n` bytes at `p` after `adler`.
uint32_t Adler32Plain(uint32_t adler, const uint8_t* p, size_t n) {
    return static_cast<uint32_t>(adler32(adler, p, static_cast<uInt>(n)));
}

#if defined(__x86_64__)
// 32 bytes a step: the first sum gains the bytes (summed against zero); the second gains 32 times
// the first sum as the step began and the bytes weighted 32 down to 1. Per block of at most 512
// steps no 32-bit lane can overflow (the largest, `before`, stays under 8160 * 512 * 511 / 2);
// the block's totals are added in 64 bits and reduced once.
__attribute__((target("ssse3"))) uint32_t Adler32Shuffled(uint32_t adler, const uint8_t* p, size_t n) {
    constexpr uint32_t kBase = 65521;
    uint64_t s1 = adler & 0xFFFF, s2 = adler >> 16;
    const __m128i high = _mm_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17);
    const __m128i low = _mm_setr_epi8(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi16(1);
    const auto total = [](__m128i v) {
        alignas(16) uint32_t lane[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lane), v);
        return uint64_t{lane[0]} + lane[1] + lane[2] + lane[3];
    };
    while (n >= 32) {
        const size_t steps = std::min<size_t>(n / 32, 512);
        n -= steps * 32;
        __m128i sum = zero, before = zero, weighted = zero;
        for (size_t i = 0; i < steps; ++i, p += 32) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
            before = _mm_add_epi32(before, sum);
            sum = _mm_add_epi32(sum, _mm_add_epi32(_mm_sad_epu8(a, zero), _mm_sad_epu8(b, zero)));
            const __m128i pairs = _mm_add_epi16(_mm_maddubs_epi16(a, high), _mm_maddubs_epi16(b, low));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(pairs, ones));
        }
        s2 = (s2 + 32 * steps * s1 + 32 * total(before) + total(weighted)) % kBase;
        s1 = (s1 + total(sum)) % kBase;
    }
    for (; n; --n) s1 += *p++, s2 += s1;
    return static_cast<uint32_t>((s2 % kBase) << 16 | (s1 % kBase));
}
#endif

// One row of 0x00RRGGBB pixels as the file's R G B bytes less those of the row above (PNG's
// "up" filter); the first row (`above` null) is its own.
void UpRowPlain(const uint32_t* row, const uint32_t* above, uint8_t* out, int width) {
    for (int x = 0; x < width; ++x, out += 3) {
        const uint32_t p = row[x], q = above ? above[x] : 0;
        out[0] = static_cast<uint8_t>((p >> 16) - (q >> 16));
        out[1] = static_cast<uint8_t>((p >> 8) - (q >> 8));
        out[2] = static_cast<uint8_t>(p - q);
    }
}

#if defined(__x86_64__)
// Four pixels a shuffle: 16 bytes are stored of which 12 count, so a step runs only while at
// least four more pixels follow in the row and the next step writes over the rest.
__attribute__((target("ssse3"))) void UpRowShuffled(const uint32_t* row, const uint32_t* above, uint8_t* out, int width) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const auto load = [](const uint32_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    int x = 0;
    for (; x + 8 <= width; x += 4, out += 12) {
        const __m128i here = load(row + x), over = above ? load(above + x) : _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(_mm_sub_epi8(here, over), order));
    }
    UpRowPlain(row + x, above ? above + x : nullptr, out, width - x);
}
#endif

}  // namespace

// The file is written here rather than by libpng: its row copies and checks cost as much as the
// compression itself. Every row has the "up" filter and zlib compresses at level 1: the screens
// are mostly rows like the one above them, which the filter turns into runs of zeros that the
// fastest level finds in one step (docs/performance.md, "PNG settings of the recording").
bool EncodePng(const Surface& surface, std::vector<uint8_t>& out, std::string& error) {
    const int width = surface.width, height = surface.height;
    if (!surface.pixels || width <= 0 || height <= 0) {
        error = Tr("the picture is empty");
        return false;
    }
    // The compressed rows go into one data chunk, whose length is below 2^31.
    if (PngSizeAtMost(width, height) > 0x7FFFFFFF) {
        error = Fill(Tr("the picture is {1}x{2} pixels, too large for a file"), {std::to_string(width), std::to_string(height)});
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    auto filter = UpRowPlain;
    auto checksum = Adler32Plain;
#if defined(__x86_64__)
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles) filter = UpRowShuffled, checksum = Adler32Shuffled;
#endif
    // A bare deflate stream inside our own zlib framing: zlib's checksum goes a byte at a time.
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
        error = Tr("out of memory");
        return false;
    }
    const std::unique_ptr<z_stream, DeflateEnder> ender(&z);

    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.assign(kSignature, kSignature + 8);
    uint8_t header[13] = {};
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header + 4, static_cast<uint32_t>(height));
    header[8] = 8;  // bits a sample
    header[9] = 2;  // RGB; compression, filter method and interlacing are 0
    Chunk(out, "IHDR", header, sizeof header);
    const uint8_t perceptual = 0;
    Chunk(out, "sRGB", &perceptual, 1);

    // One data chunk: its length is filled in when the stream is complete.
    const size_t data = out.size();
    out.resize(data + 8);
    std::memcpy(&out[data + 4], "IDAT", 4);
    out.push_back(0x78), out.push_back(0x01);  // deflate, 32 KiB window, fastest level; no dictionary
    uint32_t adler = 1;
    size_t used = out.size();
    // Rows are filtered a batch at a time into `rows`, each behind its filter byte.
    const size_t batch = std::max<size_t>(1, (size_t{64} << 10) / (rowBytes + 1));
    std::vector<uint8_t> rows(batch * (rowBytes + 1));
    for (size_t y = 0; y < static_cast<size_t>(height);) {
        const size_t n = std::min(batch, static_cast<size_t>(height) - y);
        for (size_t i = 0; i < n; ++i, ++y) {
            uint8_t* to = &rows[i * (rowBytes + 1)];
            to[0] = 2;
            const int row = static_cast<int>(y);
            filter(surface.row(row), row ? surface.row(row - 1) : nullptr, to + 1, width);
        }
        const int flush = y == static_cast<size_t>(height) ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = rows.data();
        z.avail_in = static_cast<uInt>(n * (rowBytes + 1));
        adler = checksum(adler, rows.data(), z.avail_in);
        for (;;) {
            if (used == out.size()) out.resize(used + std::max<size_t>(used / 2, size_t{64} << 10));
            z.next_out = &out[used];
            z.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - used, 1u << 30));
            const int result = deflate(&z, flush);
            used = static_cast<size_t>(z.next_out - out.data());
            if (result == Z_STREAM_END) break;
            if (result != Z_OK) {
                error = z.msg ? z.msg : Tr("compression failed");
                return false;
            }
            if (flush == Z_NO_FLUSH && z.avail_in == 0) break;
        }
    }
    out.resize(used + 4);
    PutBigEndian(&out[used], adler);
    EndChunk(out, data);
    Chunk(out, "IEND", nullptr, 0);
    return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    File file(std::fopen(path.c_str(), "wb"));
    bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    ok = file && std::fclose(file.release()) == 0 && ok;
    if (!ok) error = Fill(Tr("cannot write {1}: {2}"), {path, std::strerror(errno)});
    return ok;
}

bool WritePng(const std::string& path, const Surface& surface, std::string& error) {
    if (surface.width <= 0 || surface.height <= 0 || !surface.pixels) {
        error = Fill(Tr("cannot write {1}: the picture is empty"), {path});
        return false;
    }
    std::vector<uint8_t> png;
    if (!EncodePng(surface, png, error)) {
        error = Fill(Tr("cannot write {1}: {2}"), {path, error});
        return false;
    }
    return WriteFile(path, png, error);
}

uint64_t PngSizeAtMost(int width, int height) {
    const uint64_t raw = static_cast<uint64_t>(std::max(height, 0)) * (1 + 3 * static_cast<uint64_t>(std::max(width, 0)));
    return raw + raw / 128 + 1024;
}

}  // namespace win::backend
