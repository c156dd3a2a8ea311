// The Wayland back end's seam entries for the locker, driven by the end-to-end scripts: it covers
// the outputs as a saver (no protection), then waits with WakeOn(standard input) and no deadline,
// so that every line it is given arrives only through WakeOn:
//   area    prints "area LEFT TOP RIGHT BOTTOM", the DialogArea()
//   quit    ends with 0
// An end of input (a hung-up descriptor) prints "hangup" and ends with 0. Prints "covered" first.
// A second descriptor that never becomes ready is watched too: a wake that WokeFor does not put
// on standard input, or puts on that one, prints "woke-for wrong" and ends with 1. The screen is
// shared as the locker shares it, so a change of the outputs' layout makes it again: each time
// the wait brings that (a new CoverId), it prints "remade WIDTH HEIGHT".
// Built beside the program by platform/backend/wayland/CMakeLists.txt; not part of the program.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/backend/wayland/wayland.h"

using win::backend::Event;
using win::backend::EventType;

int main() {
    std::string error;
    win::backend::WaylandOptions options;
    options.programName = "waylandseam";
    auto backend = win::backend::OpenWayland(options, error);
    if (!backend) {
        std::fprintf(stderr, "waylandseam: %s\n", error.c_str());
        return 1;
    }
    backend->CaptureDesktop();
    if (!backend->Lock(error) || !backend->Cover(error)) {
        std::fprintf(stderr, "waylandseam: %s\n", error.c_str());
        return 1;
    }
    backend->ShareScreen();
    uint32_t cover = backend->CoverId();
    int quiet[2];
    if (pipe(quiet) != 0) return 1;
    backend->WakeOn(quiet[0]);
    backend->WakeOn(STDIN_FILENO);
    std::printf("covered\n");
    std::fflush(stdout);
    std::string line;
    for (;;) {
        Event ev;
        const bool got = backend->Wait(ev, win::backend::kNoDeadline);
        if (backend->CoverId() != cover) {
            cover = backend->CoverId();
            std::printf("remade %d %d\n", backend->Screen().width, backend->Screen().height);
            std::fflush(stdout);
            if (!got) continue;
        }
        if (got) {
            if (ev.type == EventType::Terminate) break;
            continue;  // input for the cover: not what this tool is about
        }
        // Woken: standard input has a byte, or has ended, and WokeFor says so.
        if (!backend->WokeFor(STDIN_FILENO) || backend->WokeFor(quiet[0])) {
            std::printf("woke-for wrong\n");
            return 1;
        }
        char c = 0;
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n <= 0) {
            std::printf("hangup\n");
            break;
        }
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line == "quit") break;
        if (line == "area") {
            const win::RECT r = backend->DialogArea();
            std::printf("area %d %d %d %d\n", r.left, r.top, r.right, r.bottom);
        } else {
            std::printf("unknown %s\n", line.c_str());
        }
        std::fflush(stdout);
        line.clear();
    }
    std::fflush(stdout);
    backend->Uncover();
    backend->Unlock();
    return 0;
}
