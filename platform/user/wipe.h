// Texts that may be passwords leave no copies behind: buffers are zeroed before they are freed,
// and while they live they stay in memory (never written to swap) and out of core files.
#pragma once

#include <string.h>

#include <cstddef>
#include <memory>
#include <string>

namespace win::user_wipe {

// What a secret string holds before it grows: a password is far shorter.
constexpr std::size_t kLockedCapacity = 255;

// Whole pages of their own, locked in memory and left out of core files, zeroed when given back
// and at exit. A page of its own, because locks do not nest: unlocking a page shared with another
// buffer would unlock that one too. Only the few buffers of typed text come from here (the lock
// limit is a few MiB); when the limit refuses the lock, the buffer is still wiped.
void* AllocateLocked(std::size_t bytes);
void FreeLocked(void* p, std::size_t bytes);

template <class T>
struct WipingAllocator {
    using value_type = T;
    WipingAllocator() = default;
    template <class U>
    WipingAllocator(const WipingAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateLocked(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { FreeLocked(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const WipingAllocator<U>&) const { return true; }
};

using SecretString = std::basic_string<char, std::char_traits<char>, WipingAllocator<char>>;

// A secret string that never keeps its text inside the object (a short string would, where no
// lock reaches): it starts with a locked buffer of its own.
inline SecretString LockedString() {
    SecretString s;
    s.reserve(kLockedCapacity);
    return s;
}

// Zeroes all that a string holds -- its unused capacity too, and for a short string the bytes
// kept inside the object itself, which no allocator sees -- and empties it, keeping its buffer.
template <class String>
void Wipe(String& s) {
    s.resize(s.capacity());  // writes zeros up to the capacity: no reallocation
    explicit_bzero(s.data(), s.size());
    s.clear();
}

}  // namespace win::user_wipe
