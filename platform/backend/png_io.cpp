// libpng's simplified interface keeps its setjmp error handling inside the library, so no longjmp
// ever crosses our frames.
#include "platform/backend/png_io.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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

std::string Describe(const char* message) { return message && *message ? message : "unknown error"; }

}  // namespace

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
    std::rewind(file.get());

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    std::unique_ptr<png_image, ImageFreer> guard(&image);
    if (!png_image_begin_read_from_stdio(&image, file.get())) {
        error = path + " is truncated or damaged: " + Describe(image.message);
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > kMaxPictureSide ||
        image.height > kMaxPictureSide) {
        error = path + " is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                " pixels; at most " + std::to_string(kMaxPictureSide) + " on each side is supported";
        return false;
    }
    image.format = PNG_FORMAT_BGR;
    const size_t width = image.width, height = image.height;
    std::vector<png_byte> bgr(width * height * 3);
    png_color black{0, 0, 0};
    if (!png_image_finish_read(&image, &black, bgr.data(), 0, nullptr)) {
        error = path + " is truncated or damaged: " + Describe(image.message);
        return false;
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.pixels.resize(width * height);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const png_byte* p = &bgr[i * 3];
        out.pixels[i] = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
    return true;
}

bool WritePng(const std::string& path, const Surface& surface, std::string& error) {
    if (surface.width <= 0 || surface.height <= 0 || !surface.pixels) {
        error = "cannot write " + path + ": the picture is empty";
        return false;
    }
    const size_t width = static_cast<size_t>(surface.width);
    std::vector<png_byte> bgr(width * static_cast<size_t>(surface.height) * 3);
    png_byte* dst = bgr.data();
    for (int y = 0; y < surface.height; ++y) {
        const uint32_t* row = surface.row(y);
        for (size_t x = 0; x < width; ++x, dst += 3) {
            dst[0] = static_cast<png_byte>(row[x]);
            dst[1] = static_cast<png_byte>(row[x] >> 8);
            dst[2] = static_cast<png_byte>(row[x] >> 16);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(surface.width);
    image.height = static_cast<png_uint_32>(surface.height);
    image.format = PNG_FORMAT_BGR;
    image.flags = PNG_IMAGE_FLAG_FAST;  // frames are written on every tick: speed over size
    if (!png_image_write_to_file(&image, path.c_str(), 0, bgr.data(), 0, nullptr)) {
        error = "cannot write " + path + ": " + Describe(image.message);
        png_image_free(&image);
        return false;
    }
    return true;
}

uint64_t PngSizeAtMost(int width, int height) {
    const uint64_t raw = static_cast<uint64_t>(std::max(height, 0)) * (1 + 3 * static_cast<uint64_t>(std::max(width, 0)));
    return raw + raw / 128 + 1024;
}

}  // namespace win::backend
