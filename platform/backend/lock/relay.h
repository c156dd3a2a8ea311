// The private channel between the locker process and the saver process it starts: a
// SOCK_SEQPACKET socket pair, one fixed-size message per packet. The locker sends the window to
// draw on with the desktop picture, then the input it receives under its grabs; the saver sends
// one End when the run is over. Anything else ends the conversation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace win::backend::relay {

// Room for one native input event of the display system (an XEvent is 192 bytes on LP64).
constexpr size_t kEventBytes = 192;

enum class Type : uint32_t {
    Hello = 0x4B4C4801,  // locker -> saver: value = window, width/height = picture; carries its fd
    Input = 0x4B4C4802,  // locker -> saver: event = one native input event
    End = 0x4B4C4803,    // saver -> locker: value = the run's exit code
};

struct Message {
    Type type = Type::End;
    uint32_t value = 0;
    int32_t width = 0, height = 0;
    unsigned char event[kEventBytes] = {};
};

// Both return false on any failure; a short or malformed packet counts as one. Non-blocking
// sockets report "would block" through `wouldBlock` so that the caller can keep the message.
bool Send(int socket, const Message& m, int passFd = -1, bool* wouldBlock = nullptr);
// Receives one message; `receivedFd` (when not null) gets a descriptor passed with it, else -1.
// Any descriptor that arrives where none is expected is closed.
bool Receive(int socket, Message& m, int* receivedFd = nullptr, bool* wouldBlock = nullptr);

// The desktop picture as the locker shares it: width x height 32-bit XRGB pixels in a sealed
// memory file, so the saver can neither grow nor change it.
int SharePicture(const uint32_t* pixels, int width, int height, int stride, std::string& error);
// The same in two steps, for a picture written a part at a time: a memory file of the picture's
// size mapped writable at `pixels` (rows `width` apart), then sealed, which unmaps it.
int MakePicture(int width, int height, uint32_t*& pixels, std::string& error);
void SealPicture(int fd, uint32_t* pixels, int width, int height);
// Maps a shared picture read-only; nullptr when the file is not what the message says.
const uint32_t* MapPicture(int fd, int width, int height);
void UnmapPicture(const uint32_t* pixels, int width, int height);

}  // namespace win::backend::relay
