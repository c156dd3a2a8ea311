#include "platform/user/wipe.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace win::user_wipe {

namespace {

struct Region {
    void* at;
    std::size_t size;
};

// The process's, not a run's: memory handed out lives as long as its owner, and the wipe at exit
// must find it. Never destroyed: the wipe at exit runs after static destructors may have.
std::mutex& Guard() {
    static auto* m = new std::mutex;
    return *m;
}
std::vector<Region>& Live() {
    static auto* live = new std::vector<Region>;
    return *live;
}

// A run that ends without giving its windows back (a signal, exit()) still leaves nothing typed.
void WipeAllAtExit() {
    std::lock_guard<std::mutex> lock(Guard());
    for (const Region& r : Live()) explicit_bzero(r.at, r.size);
}

std::size_t PagesFor(std::size_t bytes) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

}  // namespace

void* AllocateLocked(std::size_t bytes) {
    const std::size_t size = PagesFor(bytes ? bytes : 1);
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    // The call itself, not the library's: the sanitizers make mlock a no-op.
    (void)syscall(SYS_mlock, p, size);
    (void)madvise(p, size, MADV_DONTDUMP);
    std::lock_guard<std::mutex> lock(Guard());
    static const bool registered = std::atexit(WipeAllAtExit) == 0;
    (void)registered;
    Live().push_back({p, size});
    return p;
}

void FreeLocked(void* p, std::size_t bytes) {
    if (!p) return;
    const std::size_t size = PagesFor(bytes ? bytes : 1);
    explicit_bzero(p, size);
    {
        std::lock_guard<std::mutex> lock(Guard());
        auto& live = Live();
        for (auto it = live.begin(); it != live.end(); ++it)
            if (it->at == p) {
                live.erase(it);
                break;
            }
    }
    (void)syscall(SYS_munlock, p, size);
    munmap(p, size);
}

}  // namespace win::user_wipe
