// The private channel between the locker process and the saver process it starts: two
// SOCK_SEQPACKET socket pairs, one fixed-size message per packet.
//   control  (descriptor 3 in the saver process): the locker sends the screen with Hello and the
//            heartbeat with Beat, then input as the seam's own events; the saver process sends
//            damage, pointer requests, a typed password to check and End. It is what the saver
//            process waits on for input.
// The heartbeat is a counter in memory the two share, which the saver process counts up whenever
// it waits and the locker looks at on a timer: a hang is seen without waking either for it.
//   answers  (descriptor 4): the locker's answers that the saver process waits for (Presented,
//            Verdict), so that they never wake it while it waits for input.
// Nothing here is a structure of a display system. Whatever is malformed ends the conversation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/backend/backend.h"

namespace win::backend::relay {

constexpr size_t kRectsPerMessage = 32;
// Room for a typed password (the edit control takes 20 bytes) and more, so a longer text is not
// cut to a shorter one that might match.
constexpr size_t kTextBytes = 64;
// Room for what the locker's check has to say instead of the wrong-password text (PAM's messages).
constexpr size_t kNoteBytes = 256;

enum class Type : uint32_t {
    Hello = 0x4B4C4811,  // L->S control: width/height = screen, rect = dialog area, value = dpi,
                         //   x/y = pointer, count = 1 when protection is on; carries the screen's
                         //   fd, or names the segment that holds it (segment, stride), and then
                         //   may name the cover to draw on itself (window)
    Input,               // L->S control: event
    Beat,                // L->S control: carries the heartbeat's memory file, right after Hello
    Damage,              // S->L control: rects[count]; value = 1 on the last message of a present
    Presented,           // L->S answers: the locker has read the pixels of the last present
    Pointer,             // S->L control: value = 1 show, 0 hide
    Warp,                // S->L control: x, y
    Check,               // S->L control: text[count], the typed text
    Verdict,             // L->S answers: value = 1 when the text is the password; note[count]
                         //   what to show instead of the wrong-password text (empty: nothing)
    End,                 // S->L control: value = the run's exit code
};

// One input event of the seam, as it travels.
struct WireEvent {
    uint8_t type = 0, button = 0, ch = 0, flags = 0;  // flags: 1 alt, 2 shift, 4 ctrl, 8 repeat
    uint16_t vk = 0;
    int16_t x = 0, y = 0;
};

struct Message {
    Type type = Type::End;
    uint32_t value = 0;
    int32_t width = 0, height = 0;
    int16_t x = 0, y = 0;
    uint32_t count = 0;
    int32_t segment = -1, stride = 0;
    uint32_t window = 0;
    RECT rect;
    WireEvent event;
    RECT rects[kRectsPerMessage];
    char text[kTextBytes] = {};
    char note[kNoteBytes] = {};
};

WireEvent ToWire(const Event& ev);
// False for an event that is no input (a type the channel does not carry).
bool FromWire(const WireEvent& wire, Event& ev);
// Whether the event is input that the locker hands on (keys, buttons, moves, focus).
bool IsInput(EventType type);

// Both return false on any failure; a short or malformed packet counts as one. Non-blocking
// sockets report "would block" through `wouldBlock` so that the caller can keep the message.
bool Send(int socket, const Message& m, int passFd = -1, bool* wouldBlock = nullptr);
// Receives one message; `receivedFd` (when not null) gets a descriptor passed with it, else -1.
// Any descriptor that arrives where none is expected is closed.
bool Receive(int socket, Message& m, int* receivedFd = nullptr, bool* wouldBlock = nullptr);

// The shared screen: width x height 32-bit XRGB pixels in a memory file sealed against growing
// and shrinking, so that neither side (nor a compositor that shows it) can make another's mapping
// fault. Its maker (the locker, or its Wayland back end, whose buffers are made from it) maps it
// too; `pixels` is the mapping (rows `width` apart), -1 on failure. The file holds one row more
// than the picture (ScreenFileBytes), so that a buffer on any part of it fits.
int MakeScreen(int width, int height, uint32_t*& pixels, std::string& error);
size_t ScreenFileBytes(int width, int height);
// The saver process's writable mapping of a shared screen; nullptr when the file is not one of
// that size or is not sealed so.
uint32_t* MapScreen(int fd, int width, int height);
void UnmapScreen(const uint32_t* pixels, int width, int height);
// The same for a screen in the locker's System V segment: only one of our own user's, large enough
// for height rows `stride` pixels apart.
uint32_t* AttachScreen(int segment, int stride, int width, int height);
void DetachScreen(const uint32_t* pixels);

// The heartbeat: one counter in a memory file sealed at its size. -1 or nullptr on failure.
int MakeBeat(uint64_t*& counter, std::string& error);
uint64_t* MapBeat(int fd);
void UnmapBeat(uint64_t* counter);

}  // namespace win::backend::relay
