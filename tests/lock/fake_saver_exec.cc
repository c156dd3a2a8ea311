// A saver process for the locker's tests that run real processes: it joins the channel as the
// real one does (descriptors 3 and 4, Hello and Beat), then does what its first argument says.
//   fds FILE     writes the numbers of its open descriptors to FILE, sends End(0) and exits
//   end-stop     sends End(0), then stops itself (SIGSTOP) as if held at its exit
//   term-ignore  ignores SIGTERM and goes on beating
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend/relayed/relay.h"

namespace relay = win::backend::relay;

namespace {

uint64_t* Join() {
    uint64_t* beat = nullptr;
    for (int i = 0; i < 2; ++i) {
        pollfd p{3, POLLIN, 0};
        relay::Message m;
        int fd = -1;
        if (poll(&p, 1, 5000) != 1 || !relay::Receive(3, m, &fd)) std::exit(2);
        if (m.type == relay::Type::Beat && fd >= 0) beat = relay::MapBeat(fd);
        if (fd >= 0) close(fd);
    }
    if (!beat) std::exit(2);
    return beat;
}

void SendEnd() {
    relay::Message m;
    m.type = relay::Type::End;
    relay::Send(3, m);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string mode = argv[1];
    if (mode == "term-ignore") signal(SIGTERM, SIG_IGN);
    uint64_t* beat = Join();
    if (mode == "fds" && argc > 2) {
        FILE* out = std::fopen(argv[2], "w");
        if (!out) return 2;
        DIR* dir = opendir("/proc/self/fd");
        if (!dir) return 2;
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            const int fd = std::atoi(e->d_name);
            if (fd != dirfd(dir) && fd != fileno(out)) std::fprintf(out, "%d\n", fd);
        }
        closedir(dir);
        std::fclose(out);
        SendEnd();
        return 0;
    }
    if (mode == "end-stop") {
        SendEnd();
        raise(SIGSTOP);
        return 0;
    }
    for (;;) {
        __atomic_add_fetch(beat, 1, __ATOMIC_RELAXED);
        usleep(100 * 1000);
    }
}
