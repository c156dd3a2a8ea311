// The least a band tick on X can cost this machine, for reading the saver's own figure against:
// a client that does nothing but the tick's unavoidable part. Every 250 ms it wakes from poll,
// changes `rows` rows of a shared-memory image and puts them to a window, the way the saver
// does: through a connection of their own, whose completion event is read before the next
// change. Prints the CPU time (CLOCK_PROCESS_CPUTIME_ID) per tick.
//
//   korvane-x-tick-floor TICKS [ROWS [MODE]]
//
// MODE: put (default), wake (the wake-up alone, nothing sent).
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

double CpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: korvane-x-tick-floor TICKS [ROWS [put|wake]]\n");
        return 2;
    }
    const int ticks = std::atoi(argv[1]);
    const int rows = argc > 2 ? std::atoi(argv[2]) : 13;
    const bool put = argc <= 3 || std::string(argv[3]) != "wake";
    Display* display = XOpenDisplay(nullptr);
    Display* puts = display ? XOpenDisplay(DisplayString(display)) : nullptr;
    if (!puts || !XShmQueryExtension(puts) || ticks <= 0 || rows <= 0) {
        std::fprintf(stderr, "korvane-x-tick-floor: no X display with shared memory, or bad arguments\n");
        return 1;
    }
    const int w = DisplayWidth(display, 0), h = DisplayHeight(display, 0);
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(w),
                                        static_cast<unsigned>(h), 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    XShmSegmentInfo shm{};
    XImage* image = XShmCreateImage(puts, DefaultVisual(puts, 0), static_cast<unsigned>(DefaultDepth(puts, 0)), ZPixmap,
                                    nullptr, &shm, static_cast<unsigned>(w), static_cast<unsigned>(h));
    shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h), IPC_CREAT | 0600);
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    // Every page touched once first, as the saver's screen is by the time the band runs.
    std::memset(image->data, 0, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h));
    shm.readOnly = False;
    XShmAttach(puts, &shm);
    XSync(puts, False);
    shmctl(shm.shmid, IPC_RMID, nullptr);
    GC gc = XCreateGC(puts, window, 0, nullptr);
    const int completion = XShmGetEventBase(puts) + ShmCompletion;

    bool pending = false;
    int y = 0;
    const double start = CpuMicroseconds();
    for (int i = 0; i < ticks; ++i) {
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 250);
        if (!put) continue;
        while (pending) {  // the server's word that it has read the rows put last time
            XEvent e;
            XNextEvent(puts, &e);
            if (e.type == completion) pending = false;
        }
        const int top = y % (h - rows);
        std::memset(image->data + static_cast<size_t>(top) * static_cast<size_t>(image->bytes_per_line), i & 0xFF,
                    static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(rows));
        XShmPutImage(puts, window, gc, image, 0, top, 0, top, static_cast<unsigned>(w), static_cast<unsigned>(rows), True);
        XFlush(puts);
        pending = true;
        y += rows;
    }
    std::printf("%.1f us per tick (%s, %d rows of %d)\n", (CpuMicroseconds() - start) / ticks, put ? "put" : "wake", rows, w);
    XShmDetach(puts, &shm);
    XSync(puts, False);
    shmdt(shm.shmaddr);
    XCloseDisplay(puts);
    XCloseDisplay(display);
    return 0;
}
