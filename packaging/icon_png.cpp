// Writes the program's icon, from its own resource table, as a 32 x 32 RGBA PNG: the picture the
// package puts in the icon theme for menus and the desktop entry.
//
//   korvane-icon-png OUT.png
#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/gdi/icon_argb.h"
#include "platform/port.h"
#include "module/module.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvane-icon-png OUT.png\n");
        return 2;
    }
    resources::InstallIcons();
    const win::port::IconTemplate* icon = win::port::FindIcon(resources::kIconId);
    if (!icon) {
        std::fprintf(stderr, "korvane-icon-png: the resource table holds no icon %u\n", resources::kIconId);
        return 1;
    }
    const std::vector<uint32_t> argb = win::backend::IconArgb(icon->rows);
    constexpr int side = win::backend::kIconSide;
    std::vector<png_byte> rgba;
    rgba.reserve(argb.size() * 4);
    for (uint32_t p : argb)
        for (int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<png_byte>(p >> shift));

    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(argv[1], "wb"), std::fclose);
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = side;
    image.height = side;
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_stdio(&image, file.get(), 0, rgba.data(), side * 4, nullptr)) {
        std::fprintf(stderr, "korvane-icon-png: %s: %s\n", argv[1], image.message);
        return 1;
    }
    return 0;
}
