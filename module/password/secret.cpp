// Copies of passwords in one page of their own, locked in memory once and for the process's
// life (locks do not nest, so a page is never unlocked while a copy might be in it).
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>

#include "module/password/password.h"

namespace {

constexpr size_t kPlaces = 32;  // far more than are ever in use at once
// Not among the kept module variables: a place is taken and given back by a live Secret, which a
// reset must never hand to a second one.
bool placeTaken[kPlaces];

char* LockedPage() {
    static char* const page = [] () -> char* {
        void* p = mmap(nullptr, kPlaces * kPasswordBufferSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        // The call itself, not the library's: the sanitizers make mlock a no-op. When the lock
        // limit refuses, the copies are still wiped.
        (void)syscall(SYS_mlock, p, kPlaces * kPasswordBufferSize);
        (void)madvise(p, kPlaces * kPasswordBufferSize, MADV_DONTDUMP);
        return static_cast<char*>(p);
    }();
    return page;
}

char* TakePlace(char* spare) {
    if (char* page = LockedPage())
        for (size_t i = 0; i < kPlaces; ++i)
            if (!placeTaken[i]) {
                placeTaken[i] = true;
                return page + i * kPasswordBufferSize;
            }
    return spare;
}

}  // namespace

Secret::Secret() : text(TakePlace(spare_)) { text[0] = 0; }

Secret::~Secret() {
    explicit_bzero(text, kPasswordBufferSize);
    if (text != spare_) placeTaken[static_cast<size_t>(text - LockedPage()) / kPasswordBufferSize] = false;
}
