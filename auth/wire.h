// The conversation between the locker and the account-password helper (korvane-auth), over a
// SOCK_SEQPACKET socket pair: one packet per message, a type byte, the payload's length as two
// bytes (little end first), then the payload. The locker sends one Text; the helper sends the
// PAM modules' Info and Error messages and then exits, its exit status alone being the verdict.
// Both sides take a packet only when its length is the packet's size and within the bound.
#pragma once

#include <cstddef>
#include <cstdint>

namespace auth {

enum class Packet : uint8_t {
    Text = 'T',   // locker -> helper: the typed text, UTF-8, no terminating zero
    Info = 'I',   // helper -> locker: a PAM_TEXT_INFO message, UTF-8
    Error = 'E',  // helper -> locker: a PAM_ERROR_MSG message, UTF-8
};

constexpr size_t kHeaderBytes = 3;
constexpr size_t kMaxPayload = 512;
constexpr size_t kMaxPacket = kHeaderBytes + kMaxPayload;

// The helper's exit status: accepted, refused by PAM, or no verdict (anything else also counts so).
constexpr int kAccepted = 0;
constexpr int kRefused = 1;
constexpr int kNoVerdict = 2;

// Writes the packet into `out` (room for kMaxPacket bytes); returns its size, or 0 when the
// payload is longer than kMaxPayload.
size_t Encode(Packet type, const char* payload, size_t length, unsigned char* out);

// Checks one whole received packet of `size` bytes: a known type and a length that is the rest.
// On success `payload` points into `packet`.
bool Decode(const unsigned char* packet, size_t size, Packet& type, const char*& payload, size_t& length);

// Sends one packet; false when it could not be sent whole.
bool Send(int socket, Packet type, const char* payload, size_t length);

enum class Received { Packet, End, WouldBlock, Malformed };
// Receives one packet into `buffer` (kMaxPacket bytes) without blocking when `wait` is false.
// A packet longer than kMaxPacket, or one that does not decode, is Malformed; so is one that
// came with a descriptor (which is dropped unopened).
Received Receive(int socket, unsigned char* buffer, bool wait, Packet& type, const char*& payload, size_t& length);

}  // namespace auth
