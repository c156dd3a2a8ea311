/*
 * Carries fixed-size messages between two processes and sets up the memory they share. An event
 * goes through ToWire into a message, Send puts that message in one packet, and Receive and
 * FromWire turn it back, refusing what does not fit. Shared pixels start in MakeScreen, whose
 * descriptor travels with a message and is checked for size and seals by MapScreen in the other
 * process; AttachScreen does the same job for a System V segment. The heartbeat reuses the screen
 * functions at a size of 2 x 1. Each mapping must be released by its matching function.
 */
#include "platform/backend/relayed/relay.h"
#include "platform/messages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace win::backend::relay {

namespace {

// Besides fixing the size, this set holds F_SEAL_SEAL, so no further seal can be added later, such
// as a write seal that would forbid new writable mappings.
constexpr unsigned kScreenSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;

}  // namespace

// One row more than the picture: a wl_shm buffer on a part of it (x, y, w, h) needs offset +
// stride * h bytes, which for the bottom right part runs x pixels past the last row.
size_t ScreenFileBytes(int width, int height) {
    // For 1920 x 1080 this is 1920 * 1081 * 4 = 8302080 bytes. A buffer on the bottom right
    // quarter starts at 4151040 and spans 7680 * 540 = 4147200, so it ends at 8298240: past the
    // picture's 8294400 bytes, but inside the file.
    return static_cast<size_t>(width) * (static_cast<size_t>(height) + 1) * sizeof(uint32_t);
}

bool IsInput(EventType type) {
    switch (type) {
        case EventType::KeyDown:
        case EventType::KeyUp:
        case EventType::Char:
        case EventType::PointerMove:
        case EventType::ButtonDown:
        case EventType::ButtonUp:
        case EventType::Deactivate:
        case EventType::Activate:
            return true;
        default:
            return false;
    }
}

WireEvent ToWire(const Event& ev) {
    WireEvent w;
    w.type = static_cast<uint8_t>(ev.type);
    w.button = static_cast<uint8_t>(ev.button);
    w.ch = ev.ch;
    // Alt with Ctrl gives 1 + 4 = 5; FromWire takes the same bits apart, so the two must change
    // together.
    w.flags = static_cast<uint8_t>((ev.alt ? 1 : 0) | (ev.shift ? 2 : 0) | (ev.ctrl ? 4 : 0) | (ev.repeat ? 8 : 0));
    w.vk = ev.vk;
    w.x = ev.x, w.y = ev.y;
    return w;
}

bool FromWire(const WireEvent& w, Event& ev) {
    const auto type = static_cast<EventType>(w.type);
    // Refused before `ev` is touched, so the caller's event stays as it was. Terminate lies within
    // the range but is not input, so a peer cannot send it.
    if (w.type > static_cast<uint8_t>(EventType::Terminate) || !IsInput(type) ||
        w.button > static_cast<uint8_t>(Button::Middle))
        return false;
    ev = Event{};
    ev.type = type;
    ev.button = static_cast<Button>(w.button);
    ev.ch = w.ch;
    ev.alt = w.flags & 1, ev.shift = w.flags & 2, ev.ctrl = w.flags & 4, ev.repeat = w.flags & 8;
    ev.vk = w.vk;
    ev.x = w.x, ev.y = w.y;
    return true;
}

bool Send(int socket, const Message& m, int passFd, bool* wouldBlock) {
    if (wouldBlock) *wouldBlock = false;
    iovec iov{const_cast<Message*>(&m), sizeof m};
    msghdr h{};
    h.msg_iov = &iov;
    h.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    // Descriptor 0 is a valid one to pass; only a negative number means none, and then the packet
    // has no control data.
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
    // MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE would by default
    // end the process.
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
    // Room for four descriptors although at most one is kept: extra ones arrive and are closed
    // below, and if even this is too small, MSG_CTRUNC makes the message count as malformed.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)] = {};
    h.msg_control = control;
    h.msg_controllen = sizeof control;
    // A peer that closed with our messages unread makes the first read report a reset; what it
    // sent before it closed (its End) is still there to read after that.
    ssize_t n;
    bool reset = false;
    // MSG_DONTWAIT returns at once even on a blocking socket, so a caller that wants to wait must
    // poll first.
    while ((n = recvmsg(socket, &h, MSG_CMSG_CLOEXEC | MSG_DONTWAIT)) < 0 &&
           (errno == EINTR || (errno == ECONNRESET && !reset))) {
        if (errno == ECONNRESET) reset = true;
    }
    if (n < 0 && wouldBlock && (errno == EAGAIN || errno == EWOULDBLOCK)) *wouldBlock = true;
    int kept = -1;
    for (cmsghdr* c = CMSG_FIRSTHDR(&h); c; c = CMSG_NXTHDR(&h, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        // The length includes the header: with two descriptors, 8 bytes remain after CMSG_LEN(0)
        // and the count is 2.
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            if (kept < 0 && receivedFd) kept = fd;
            else close(fd);
        }
    }
    // A closed peer gives n = 0, which is not whole and leaves `wouldBlock` false; that is how
    // callers tell the end of the channel from an empty socket.
    const bool whole = n == static_cast<ssize_t>(sizeof m) && !(h.msg_flags & (MSG_TRUNC | MSG_CTRUNC));
    if (!whole && kept >= 0) close(kept), kept = -1;
    // Handed over before the count is checked: a whole packet with too large a count returns false
    // and still leaves an open descriptor, which the caller must close.
    if (receivedFd) *receivedFd = kept;
    // The limit for `count` depends on the type: 33 is refused in a Damage message but fine in a
    // Check, which may hold 64.
    const size_t room = m.type == Type::Check ? kTextBytes : m.type == Type::Verdict ? kNoteBytes : kRectsPerMessage;
    return whole && m.count <= room;
}

int MakeScreen(int width, int height, uint32_t*& pixels, std::string& error) {
    pixels = nullptr;
    const int fd = memfd_create("relayed-screen", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        error = Fill(Tr("cannot share the screen: {1}"), {std::strerror(errno)});
        return -1;
    }
    const size_t bytes = ScreenFileBytes(width, height);
    void* map = MAP_FAILED;
    // The size must be set before the seals, since F_SEAL_GROW would refuse the ftruncate.
    if (bytes && ftruncate(fd, static_cast<off_t>(bytes)) == 0 && fcntl(fd, F_ADD_SEALS, kScreenSeals) == 0)
        map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        error = Fill(Tr("cannot share the screen: {1}"), {std::strerror(errno)});
        close(fd);
        return -1;
    }
    pixels = static_cast<uint32_t*>(map);
    return fd;
}

uint32_t* MapScreen(int fd, int width, int height) {
    struct stat st {};
    const size_t bytes = ScreenFileBytes(width, height);
    if (width <= 0 || height <= 0 || fstat(fd, &st) != 0 || static_cast<size_t>(st.st_size) != bytes) return nullptr;
    const int seals = fcntl(fd, F_GET_SEALS);
    // All three seals must be there; others besides them do no harm to this test.
    if (seals < 0 || (static_cast<unsigned>(seals) & kScreenSeals) != kScreenSeals) return nullptr;
    void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return map == MAP_FAILED ? nullptr : static_cast<uint32_t*>(map);
}

void UnmapScreen(const uint32_t* pixels, int width, int height) {
    // Needs the width and height the mapping was made with, because the length to unmap is worked
    // out from them again.
    if (pixels) munmap(const_cast<uint32_t*>(pixels), ScreenFileBytes(width, height));
}

uint32_t* AttachScreen(int segment, int stride, int width, int height) {
    shmid_ds info{};
    // The mode must give group and others no access at all. The size needs no extra row here: a
    // stride of 2048 with 1080 rows asks for 2048 * 1080 * 4 = 8847360 bytes.
    if (segment < 0 || width <= 0 || height <= 0 || stride < width || shmctl(segment, IPC_STAT, &info) != 0 ||
        info.shm_perm.uid != getuid() || (info.shm_perm.mode & 0077) != 0 ||
        info.shm_segsz < static_cast<size_t>(stride) * static_cast<size_t>(height) * sizeof(uint32_t))
        return nullptr;
    void* at = shmat(segment, nullptr, 0);
    // shmat reports failure as -1, not as a null pointer.
    return at == reinterpret_cast<void*>(-1) ? nullptr : static_cast<uint32_t*>(at);
}

void DetachScreen(const uint32_t* pixels) {
    if (pixels) shmdt(pixels);
}

int MakeBeat(uint64_t*& counter, std::string& error) {
    uint32_t* pixels = nullptr;
    // Two "pixels" are one counter: the screen's file, sealed alike, at its smallest.
    const int fd = MakeScreen(2, 1, pixels, error);
    // On failure `pixels` is null, and so is the counter. A new memory file reads as zeros, so
    // counting starts at 0.
    counter = reinterpret_cast<uint64_t*>(pixels);
    return fd;
}

uint64_t* MapBeat(int fd) { return reinterpret_cast<uint64_t*>(MapScreen(fd, 2, 1)); }

void UnmapBeat(uint64_t* counter) { UnmapScreen(reinterpret_cast<uint32_t*>(counter), 2, 1); }

}  // namespace win::backend::relay
