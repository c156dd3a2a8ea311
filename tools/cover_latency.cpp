// How long a saver takes from its exec to its cover on the screen: this client watches the root
// window's children, starts COMMAND (fork, then exec), and prints the milliseconds from the exec
// to the MapNotify of the first override-redirect window as large as the root, then ends the
// command with SIGTERM. One line per run; the median is the caller's to take.
//
//   korvane-cover-latency RUNS COMMAND [ARG...]
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Milliseconds from the exec to the cover's map, or a negative number when none came in 10 s.
double OneRun(Display* d, char** command) {
    const Window root = DefaultRootWindow(d);
    XWindowAttributes ra{};
    XGetWindowAttributes(d, root, &ra);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, True);
    const double start = NowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(command[0], command);
        _exit(127);
    }
    double took = -1;
    while (NowMs() - start < 10000 && took < 0) {
        while (XPending(d) && took < 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != MapNotify || !e.xmap.override_redirect) continue;
            XWindowAttributes wa{};
            if (XGetWindowAttributes(d, e.xmap.window, &wa) && wa.width == ra.width && wa.height == ra.height)
                took = NowMs() - start;
        }
        if (took < 0) usleep(200);
    }
    XSelectInput(d, root, NoEventMask);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    usleep(300000);  // the display settles before the next run
    return took;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: korvane-cover-latency RUNS COMMAND [ARG...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "korvane-cover-latency: cannot open the display\n");
        return 1;
    }
    std::vector<double> runs;
    for (int i = 0; i < std::atoi(argv[1]); ++i) {
        const double ms = OneRun(d, argv + 2);
        if (ms < 0) {
            std::fprintf(stderr, "korvane-cover-latency: no cover within 10 s\n");
            return 1;
        }
        runs.push_back(ms);
        std::printf("%.1f\n", ms);
    }
    std::sort(runs.begin(), runs.end());
    std::printf("median %.1f ms\n", runs[runs.size() / 2]);
    XCloseDisplay(d);
    return 0;
}
