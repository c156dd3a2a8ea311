// The least a cover with the desktop's picture costs to bring up on X, for reading the locker's
// start against (scripts/measure_exec_to_cover.sh): read the root into new shared memory, map an
// override-redirect window of the root's size, put the picture into it, then wait for SIGTERM.
// Nothing else: no grabs, no overlay, no error handling beyond giving up.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    const int screen = DefaultScreen(d);
    const Window root = RootWindow(d, screen);
    const unsigned w = static_cast<unsigned>(DisplayWidth(d, screen)), h = static_cast<unsigned>(DisplayHeight(d, screen));
    XShmSegmentInfo shm{};
    XImage* image = XShmCreateImage(d, DefaultVisual(d, screen), static_cast<unsigned>(DefaultDepth(d, screen)), ZPixmap,
                                    nullptr, &shm, w, h);
    if (!image) return 1;
    shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * h, IPC_CREAT | 0600);
    if (shm.shmid < 0) return 1;
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    if (!XShmAttach(d, &shm)) return 1;
    XShmGetImage(d, root, image, 0, 0, AllPlanes);
    shmctl(shm.shmid, IPC_RMID, nullptr);
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    const Window cover = XCreateWindow(d, root, 0, 0, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect, &attrs);
    XMapRaised(d, cover);
    GC gc = XCreateGC(d, cover, 0, nullptr);
    XShmPutImage(d, cover, gc, image, 0, 0, 0, 0, w, h, False);
    XSync(d, False);
    pause();
    return 0;
}
