/*
 * Moves fixed-size messages over a socket, with an optional descriptor as ancillary data, and
 * manages the memory file that such a descriptor can refer to. A picture is created writable,
 * filled, unmapped and sealed; its descriptor goes out through Send and comes in through Receive,
 * and MapPicture then gives a read-only view. Both ends compute the byte size from width and
 * height alone, so these must stay the same from creation to unmapping.
 */
#include "platform/backend/lock/relay.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace win::backend::relay {

namespace {

size_t PictureBytes(int width, int height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(uint32_t);
}

}  // namespace

// A negative `passFd` sends no descriptor. The receiver gets a duplicate, so the caller still owns
// `passFd` and has to close it.
bool Send(int socket, const Message& m, int passFd, bool* wouldBlock) {
    if (wouldBlock) *wouldBlock = false;
    iovec iov{const_cast<Message*>(&m), sizeof m};
    msghdr h{};
    h.msg_iov = &iov;
    h.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (passFd >= 0) {
        h.msg_control = control;
        h.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&h);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &passFd, sizeof(int));
    }
    ssize_t n;
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that could end the
    // process.
    while ((n = sendmsg(socket, &h, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    if (n < 0 && wouldBlock && (errno == EAGAIN || errno == EWOULDBLOCK)) *wouldBlock = true;
    return n == static_cast<ssize_t>(sizeof m);
}

bool Receive(int socket, Message& m, int* receivedFd, bool* wouldBlock) {
    if (wouldBlock) *wouldBlock = false;
    if (receivedFd) *receivedFd = -1;
    iovec iov{&m, sizeof m};
    msghdr h{};
    h.msg_iov = &iov;
    h.msg_iovlen = 1;
    // Zeroed because the loop below also runs after a failed recvmsg: it then sees a header of
    // level 0 and skips it.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)] = {};
    h.msg_control = control;
    h.msg_controllen = sizeof control;
    ssize_t n;
    // Never waits, whatever the socket's mode, and received descriptors are not inherited across
    // exec.
    while ((n = recvmsg(socket, &h, MSG_CMSG_CLOEXEC | MSG_DONTWAIT)) < 0 && errno == EINTR) {
    }
    if (n < 0 && wouldBlock && (errno == EAGAIN || errno == EWOULDBLOCK)) *wouldBlock = true;
    int kept = -1;
    for (cmsghdr* c = CMSG_FIRSTHDR(&h); c; c = CMSG_NXTHDR(&h, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        // cmsg_len counts the header too: on LP64 two descriptors give (24 - 16) / 4 = 2.
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            if (kept < 0 && receivedFd) kept = fd;
            else close(fd);
        }
    }
    // An oversized packet still fills `m` completely, so only MSG_TRUNC reveals it. A closed peer
    // gives n = 0, which fails without setting `wouldBlock`.
    const bool whole = n == static_cast<ssize_t>(sizeof m) && !(h.msg_flags & (MSG_TRUNC | MSG_CTRUNC));
    // After a false return the caller has no descriptor to close.
    if (!whole && kept >= 0) close(kept), kept = -1;
    if (receivedFd) *receivedFd = kept;
    return whole;
}

// On success the caller owns both the descriptor and the mapping; on failure it gets -1 and null
// `pixels`.
int MakePicture(int width, int height, uint32_t*& pixels, std::string& error) {
    pixels = nullptr;
    const int fd = memfd_create("korvane-desktop", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        error = std::string("cannot keep the desktop picture: ") + std::strerror(errno);
        return -1;
    }
    const size_t bytes = PictureBytes(width, height);
    void* map = MAP_FAILED;
    if (bytes && ftruncate(fd, static_cast<off_t>(bytes)) == 0)
        map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        error = std::string("cannot keep the desktop picture: ") + std::strerror(errno);
        close(fd);
        return -1;
    }
    pixels = static_cast<uint32_t*>(map);
    return fd;
}

void SealPicture(int fd, uint32_t* pixels, int width, int height) {
    // The unmapping must come first: the kernel refuses F_SEAL_WRITE while a writable shared
    // mapping exists.
    if (pixels) munmap(pixels, PictureBytes(width, height));
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
}

// `stride` counts pixels, not bytes, and the copy drops the padding: with width 100 and stride
// 128, row 2 is read at 256 and written at 200.
int SharePicture(const uint32_t* pixels, int width, int height, int stride, std::string& error) {
    uint32_t* out = nullptr;
    const int fd = MakePicture(width, height, out, error);
    if (fd < 0) return -1;
    for (int y = 0; y < height; ++y)
        std::memcpy(out + static_cast<size_t>(y) * static_cast<size_t>(width), pixels + static_cast<ptrdiff_t>(y) * stride,
                    static_cast<size_t>(width) * sizeof(uint32_t));
    SealPicture(fd, out, width, height);
    return fd;
}

const uint32_t* MapPicture(int fd, int width, int height) {
    struct stat st {};
    const size_t bytes = PictureBytes(width, height);
    // The size must match exactly, since reading pages past the end of a mapped file raises
    // SIGBUS.
    if (width <= 0 || height <= 0 || fstat(fd, &st) != 0 || static_cast<size_t>(st.st_size) != bytes) return nullptr;
    // The mapping outlives the descriptor, which stays open and remains the caller's.
    void* map = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0);
    return map == MAP_FAILED ? nullptr : static_cast<const uint32_t*>(map);
}

void UnmapPicture(const uint32_t* pixels, int width, int height) {
    if (pixels) munmap(const_cast<uint32_t*>(pixels), PictureBytes(width, height));
}

}  // namespace win::backend::relay
