// libpng's simplified interface keeps its setjmp error handling inside the library, so no longjmp
// ever crosses our frames.
#include "platform/backend/png_io.h"

#include <png.h>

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

// unique_ptr does not call its deleter for a null pointer, so a failed fopen needs no test here.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Frees what libpng hangs on the image, not the png_image itself, which is a local variable in
// ReadPng.
struct ImageFreer {
    void operator()(png_image* image) const { png_image_free(image); }
};

std::string Describe(const char* message) { return message && *message ? message : "unknown error"; }

}  // namespace

// The picture is decoded into a buffer of its own first, so `out` is untouched when reading fails.
bool ReadPng(const std::string& path, Picture& out, std::string& error) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    png_byte signature[8];
    size_t got = std::fread(signature, 1, sizeof signature, file.get());
    if (got < sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0) {
        // A file cut inside the signature is indistinguishable from one that never was a PNG.
        error = path + " is not a PNG file";
        return false;
    }
    // libpng reads the signature itself and has to start at the first byte again.
    std::rewind(file.get());

    png_image image;
    // The simplified interface expects a cleared structure with the version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    std::unique_ptr<png_image, ImageFreer> guard(&image);
    if (!png_image_begin_read_from_stdio(&image, file.get())) {
        error = path + " is truncated or damaged: " + Describe(image.message);
        return false;
    }
    // The header alone gives the size, so an oversized picture is turned away before the buffer
    // for it is allocated.
    if (image.width == 0 || image.height == 0 || image.width > kMaxPictureSide ||
        image.height > kMaxPictureSide) {
        error = path + " is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                " pixels; at most " + std::to_string(kMaxPictureSide) + " on each side is supported";
        return false;
    }
    image.format = PNG_FORMAT_BGR;
    const size_t width = image.width, height = image.height;
    std::vector<png_byte> rgb(width * height * 3);
    // The chosen format has no alpha, so transparent parts are blended onto black.
    png_color black{0, 0, 0};
    if (!png_image_finish_read(&image, &black, rgb.data(), 0, nullptr)) {
        error = path + " is truncated or damaged: " + Describe(image.message);
        return false;
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.pixels.resize(width * height);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const png_byte* p = &rgb[i * 3];
        // The bytes come as blue, green, red: 10 20 30 in hexadecimal becomes 0x00302010.
        out.pixels[i] = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
    return true;
}

namespace {

// One row of 0x00RRGGBB pixels to R G B bytes, the plain way.
void RowToRgb(const uint32_t* in, uint8_t* out, int width) {
    for (int x = 0; x < width; ++x, out += 3) {
        out[0] = static_cast<uint8_t>(in[x] >> 16);
        out[1] = static_cast<uint8_t>(in[x] >> 8);
        out[2] = static_cast<uint8_t>(in[x]);
    }
}

#if defined(__x86_64__)
// Four pixels a shuffle: 16 bytes are stored of which 12 count, so a step runs only while at
// least four more pixels follow in the row and the next step writes over the rest.
__attribute__((target("ssse3"))) void RowToRgbShuffled(const uint32_t* in, uint8_t* out, int width) {
    // In memory a pixel is blue, green, red and an unused byte, so 2, 1, 0 picks its red, green
    // and blue. The -1 entries store zeros.
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
    // With a width of 10 one step runs, as 4 + 8 is over 10, and the plain loop does the other six
    // pixels. The 4 spare bytes of a store thus stay inside the row's 30.
    for (; x + 8 <= width; x += 4, out += 12)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)), order));
    RowToRgb(in + x, out, width - x);
}
#endif

}  // namespace

// `out` needs width * height * 3 bytes. Its rows follow each other without gaps, whatever the
// distance between the surface's rows.
void ToRgb(const Surface& surface, uint8_t* out) {
    auto row = RowToRgb;
#if defined(__x86_64__)
    // The processor is asked once. The shuffling version is compiled for SSSE3 regardless of the
    // build's own target, so it may run only after this test.
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles) row = RowToRgbShuffled;
#endif
    for (int y = 0; y < surface.height; ++y, out += static_cast<size_t>(surface.width) * 3)
        row(surface.row(y), out, surface.width);
}

// Encodes to memory; `rgb` must be packed without gaps between rows, and `out` is replaced only on
// success.
bool EncodePng(const uint8_t* rgb, int width, int height, std::vector<uint8_t>& out, std::string& error) {
    char* data = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&data, &size);
    if (!stream) {
        error = std::strerror(errno);
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    image.flags = PNG_IMAGE_FLAG_FAST;  // frames are written on every tick: speed over size
    bool ok = png_image_write_to_stdio(&image, stream, 0, rgb, 0, nullptr) != 0;
    if (!ok) error = Describe(image.message);
    png_image_free(&image);
    // Closing comes before the use of data and size, which are only up to date after a flush or
    // close. It stands first in the condition so that it also happens after a failed encoding,
    // whose message is then kept.
    if (std::fclose(stream) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
    }
    if (ok) out.assign(data, data + size);
    // The buffer of open_memstream belongs to the caller, after a failure too.
    std::free(data);
    return ok;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    File file(std::fopen(path.c_str(), "wb"));
    bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // release hands the file over so that the deleter does not close it a second time. `ok` stands
    // last so that a short write still closes the file, and the result of fclose counts because
    // buffered bytes may fail only then.
    ok = file && std::fclose(file.release()) == 0 && ok;
    if (!ok) error = "cannot write " + path + ": " + std::strerror(errno);
    return ok;
}

bool WritePng(const std::string& path, const Surface& surface, std::string& error) {
    if (surface.width <= 0 || surface.height <= 0 || !surface.pixels) {
        error = "cannot write " + path + ": the picture is empty";
        return false;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(surface.width) * static_cast<size_t>(surface.height) * 3), png;
    ToRgb(surface, rgb.data());
    if (!EncodePng(rgb.data(), surface.width, surface.height, png, error)) {
        error = "cannot write " + path + ": " + error;
        return false;
    }
    return WriteFile(path, png, error);
}

// Each row is one filter byte and three bytes a pixel; the rest is room for compression overhead
// and the chunks around the data. For 640x480 that is 480 * 1921 = 922080, plus 7203 and 1024, or
// 930307. Negative sides count as 0.
uint64_t PngSizeAtMost(int width, int height) {
    const uint64_t raw = static_cast<uint64_t>(std::max(height, 0)) * (1 + 3 * static_cast<uint64_t>(std::max(width, 0)));
    return raw + raw / 128 + 1024;
}

}  // namespace win::backend
