#include "auth/wire.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace auth {

namespace {

bool Known(uint8_t type) {
    return type == static_cast<uint8_t>(Packet::Text) || type == static_cast<uint8_t>(Packet::Info) ||
           type == static_cast<uint8_t>(Packet::Error);
}

}  // namespace

size_t Encode(Packet type, const char* payload, size_t length, unsigned char* out) {
    if (length > kMaxPayload) return 0;
    out[0] = static_cast<uint8_t>(type);
    out[1] = static_cast<uint8_t>(length & 0xFF);
    out[2] = static_cast<uint8_t>(length >> 8);
    if (length) std::memcpy(out + kHeaderBytes, payload, length);
    return kHeaderBytes + length;
}

bool Decode(const unsigned char* packet, size_t size, Packet& type, const char*& payload, size_t& length) {
    if (size < kHeaderBytes || size > kMaxPacket || !Known(packet[0])) return false;
    length = static_cast<size_t>(packet[1]) | static_cast<size_t>(packet[2]) << 8;
    if (length != size - kHeaderBytes) return false;
    type = static_cast<Packet>(packet[0]);
    payload = reinterpret_cast<const char*>(packet + kHeaderBytes);
    return true;
}

bool Send(int socket, Packet type, const char* payload, size_t length) {
    unsigned char packet[kMaxPacket];
    const size_t size = Encode(type, payload, length, packet);
    ssize_t sent = -1;
    if (size) {
        while ((sent = send(socket, packet, size, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
        }
    }
    explicit_bzero(packet, sizeof packet);
    return size && sent == static_cast<ssize_t>(size);
}

Received Receive(int socket, unsigned char* buffer, bool wait, Packet& type, const char*& payload, size_t& length) {
    iovec iov{buffer, kMaxPacket};
    msghdr h{};
    h.msg_iov = &iov;
    h.msg_iovlen = 1;
    // No room for control messages: a descriptor sent along is never installed here, and the
    // kernel says so with MSG_CTRUNC.
    ssize_t n;
    while ((n = recvmsg(socket, &h, MSG_CMSG_CLOEXEC | (wait ? 0 : MSG_DONTWAIT))) < 0 && errno == EINTR) {
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Received::WouldBlock;
    if (h.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) return Received::Malformed;
    // A reset peer is one that went away: the same as its end for the reader.
    if (n == 0 || (n < 0 && errno == ECONNRESET)) return Received::End;
    if (n < 0) return Received::Malformed;
    return Decode(buffer, static_cast<size_t>(n), type, payload, length) ? Received::Packet : Received::Malformed;
}

}  // namespace auth
