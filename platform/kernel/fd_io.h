// Whole reads and writes on a descriptor: a signal or a short transfer only means "go on".
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace win::kernel {

// False on an error or an end before `size` bytes went out (errno is EIO for the end).
inline bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        p += n, size -= static_cast<size_t>(n);
    }
    return true;
}

// False on an error or an end of file before `size` bytes came.
inline bool ReadAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n, size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace win::kernel
