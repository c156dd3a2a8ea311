// A stand-in for korvane-auth in the account check's tests: it does what $FAKE_AUTH says, from
// a helper that answers as the real one does to one that lies, hangs or dies.
#include <dirent.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "auth/wire.h"

namespace {

constexpr int kSocket = 3;

void Say(auth::Packet type, const std::string& text) { auth::Send(kSocket, type, text.data(), text.size()); }

std::string Typed() {
    unsigned char buffer[auth::kMaxPacket];
    auth::Packet type{};
    const char* payload = nullptr;
    size_t length = 0;
    if (auth::Receive(kSocket, buffer, true, type, payload, length) != auth::Received::Packet) _exit(9);
    return std::string(payload, length);
}

std::string OpenDescriptors() {
    std::string list;
    DIR* d = opendir("/proc/self/fd");
    const int own = dirfd(d);
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.' || std::atoi(e->d_name) == own) continue;
        list += list.empty() ? "" : " ";
        list += e->d_name;
    }
    closedir(d);
    return list;
}

}  // namespace

int main() {
    const char* what = std::getenv("FAKE_AUTH");
    const std::string does = what ? what : "";
    const std::string typed = Typed();
    if (does == "accept") return 0;
    if (does == "refuse") return 1;
    if (does == "echo") {
        Say(auth::Packet::Info, typed);
        return 1;
    }
    if (does == "say") {
        Say(auth::Packet::Error, "Konto gesperrt \xe2\x80\x93 noch 5 Minuten");  // an en dash
        Say(auth::Packet::Info, "\xe2\x98\x83 \xff");                           // a snowman, a bad byte
        return 1;
    }
    if (does == "flood") {
        for (int i = 0; i < 10000; ++i) Say(auth::Packet::Info, std::string(400, 'x'));
        return 1;
    }
    if (does == "descriptors") {
        Say(auth::Packet::Info, OpenDescriptors());
        return 1;
    }
    if (does == "garbage") {
        const char bad[] = {'I', 9, 0, 'x'};  // says nine bytes, has one
        send(kSocket, bad, sizeof bad, 0);
        return 0;
    }
    if (does == "backwards") {
        Say(auth::Packet::Text, "a text the locker never asks for");
        return 0;
    }
    if (does == "pass-descriptor") {
        // A well-formed packet that brings a descriptor along.
        unsigned char packet[auth::kMaxPacket];
        const size_t size = auth::Encode(auth::Packet::Info, "hi", 2, packet);
        iovec iov{packet, size};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        msghdr h{};
        h.msg_iov = &iov, h.msg_iovlen = 1, h.msg_control = control, h.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&h);
        c->cmsg_level = SOL_SOCKET, c->cmsg_type = SCM_RIGHTS, c->cmsg_len = CMSG_LEN(sizeof(int));
        const int fd = 0;
        std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
        sendmsg(kSocket, &h, 0);
        return 0;
    }
    if (does == "hang") pause();
    if (does == "close-then-hang") {
        close(kSocket);
        pause();
    }
    if (does == "crash") {
        signal(SIGSEGV, SIG_DFL);  // no sanitizer's report in between
        raise(SIGSEGV);
    }
    return 3;
}
