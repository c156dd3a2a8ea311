// The PNG desktop loader on arbitrary bytes, handed over as a file in memory: a picture it
// accepts has a sane size and exactly its pixels, and one it refuses comes with a reason.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/png/png_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = memfd_create("fuzz-png", 0);
    if (fd < 0) std::abort();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    win::backend::Picture picture;
    std::string error;
    if (win::backend::ReadPng("/proc/self/fd/" + std::to_string(fd), picture, error)) {
        using win::backend::kMaxPictureSide;
        if (picture.width < 1 || picture.height < 1 || picture.width > kMaxPictureSide || picture.height > kMaxPictureSide)
            std::abort();
        if (picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
