// Zeroed memory for large pixel surfaces. A surface of a few megabytes is walked down its columns
// (the edges of outlines, scattered squares), where each row lands on a new 4 KiB page; large
// buffers are therefore placed on 2 MiB boundaries and offered to the kernel for huge pages,
// which cuts those walks' TLB misses. Small buffers come from the ordinary heap, on a cache line.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win::backend {

class PixelMemory {
public:
    PixelMemory() = default;
    // `count` zeroed pixels; data() is null when the memory could not be had.
    explicit PixelMemory(size_t count);
    ~PixelMemory();
    PixelMemory(PixelMemory&& other) noexcept;
    PixelMemory& operator=(PixelMemory&& other) noexcept;
    PixelMemory(const PixelMemory&) = delete;
    PixelMemory& operator=(const PixelMemory&) = delete;

    uint32_t* data() const { return data_; }
    size_t size() const { return count_; }

private:
    void Release();

    uint32_t* data_ = nullptr;
    size_t count_ = 0;
    void* mapping_ = nullptr;  // the whole mapping when mapped, else null (heap)
    size_t mappingBytes_ = 0;
};

}  // namespace win::backend
