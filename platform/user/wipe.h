// Texts that may be passwords leave no copies behind: buffers are zeroed before they are freed.
#pragma once

#include <string.h>

#include <cstddef>
#include <memory>
#include <string>

namespace win::user_wipe {

// Zeroes every buffer it gives back, including the ones a growing string leaves behind.
template <class T>
struct WipingAllocator {
    using value_type = T;
    WipingAllocator() = default;
    template <class U>
    WipingAllocator(const WipingAllocator<U>&) {}
    T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, std::size_t n) {
        explicit_bzero(p, n * sizeof(T));
        std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const WipingAllocator<U>&) const { return true; }
};

using SecretString = std::basic_string<char, std::char_traits<char>, WipingAllocator<char>>;

// Zeroes all that a string holds -- its unused capacity too, and for a short string the bytes
// kept inside the object itself, which no allocator sees -- and empties it, keeping its buffer.
template <class String>
void Wipe(String& s) {
    s.resize(s.capacity());  // writes zeros up to the capacity: no reallocation
    explicit_bzero(s.data(), s.size());
    s.clear();
}

}  // namespace win::user_wipe
