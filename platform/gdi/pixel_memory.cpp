#include "platform/gdi/pixel_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

namespace win::backend {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// Small buffers start on a cache line, so rows padded to whole lines stay on line boundaries.
constexpr std::align_val_t kLineAlignment{64};

// Under the address sanitizer the heap is used for every size, so overruns stay caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUseHugePages = false;
#else
constexpr bool kUseHugePages = true;
#endif

}  // namespace

PixelMemory::PixelMemory(size_t count) : count_(count) {
    if (count == 0) return;
    if (count > SIZE_MAX / sizeof(uint32_t) - kHugePage) {
        count_ = 0;
        return;
    }
    const size_t bytes = count * sizeof(uint32_t);
    if (kUseHugePages && bytes >= kHugePage) {
        // Map one huge page more than needed and start at the first 2 MiB boundary inside.
        const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        const size_t total = rounded + kHugePage;
        void* m = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m != MAP_FAILED) {
            const uintptr_t base = reinterpret_cast<uintptr_t>(m);
            const uintptr_t aligned = (base + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
#ifdef MADV_HUGEPAGE
            // Advice only: where huge pages are off the memory works the same, with small pages.
            (void)madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
#endif
            mapping_ = m;
            mappingBytes_ = total;
            data_ = reinterpret_cast<uint32_t*>(aligned);  // anonymous mappings start zeroed
            return;
        }
    }
    data_ = new (kLineAlignment, std::nothrow) uint32_t[count]();
    if (!data_) count_ = 0;
}

PixelMemory::~PixelMemory() { Release(); }

PixelMemory::PixelMemory(PixelMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      count_(std::exchange(other.count_, 0)),
      mapping_(std::exchange(other.mapping_, nullptr)),
      mappingBytes_(std::exchange(other.mappingBytes_, 0)) {}

PixelMemory& PixelMemory::operator=(PixelMemory&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        count_ = std::exchange(other.count_, 0);
        mapping_ = std::exchange(other.mapping_, nullptr);
        mappingBytes_ = std::exchange(other.mappingBytes_, 0);
    }
    return *this;
}

void PixelMemory::Release() {
    if (mapping_)
        munmap(mapping_, mappingBytes_);
    else
        ::operator delete[](data_, kLineAlignment);
    data_ = nullptr;
    count_ = 0;
    mapping_ = nullptr;
    mappingBytes_ = 0;
}

}  // namespace win::backend
