// The headless back end: the screen is memory, the clock is virtual and input comes from a script.
// When nothing is due before a deadline the clock jumps straight to it, so long runs take no time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/gdi/pixel_memory.h"
#include "platform/png/png_io.h"

namespace win::backend {

// One scripted input event and the virtual time at which it arrives.
struct ScriptedEvent {
    uint64_t at = 0;
    Event event;
};

// Parses script text (the format is described in docs/headless.md). On failure returns false and
// sets `error` to "line N: what is wrong"; `out` is then unspecified.
bool ParseScript(std::string_view text, std::vector<ScriptedEvent>& out, std::string& error);
// Reads and parses a script file; errors name the file: "FILE:N: what is wrong".
bool LoadScript(const std::string& path, std::vector<ScriptedEvent>& out, std::string& error);

// A saver run that has a script and no tick count goes on this long on the virtual clock after
// the script's last event, so that what that event does shows (and is recorded), then ends.
constexpr uint64_t kRunOnAfterScriptMs = 5000;
// When such a run ends: the last event's time plus the run-on (the run-on alone for an empty script).
uint64_t ScriptEnd(const std::vector<ScriptedEvent>& script);

class HeadlessBackend : public Backend {
public:
    // A screen of the given size showing the built-in test picture.
    explicit HeadlessBackend(int width = 640, int height = 480);
    // A screen of the given size with `desktop` drawn at (0, 0) and the rest black.
    HeadlessBackend(int width, int height, const Picture& desktop);

    // Queues an event for virtual time `atMs`; events due at the same time keep their order.
    void Add(const Event& event, uint64_t atMs);
    void Add(const std::vector<ScriptedEvent>& events);
    // Once every queued event has arrived, the run ends (as a signal would end it) when the clock
    // reaches `atMs`: nothing could wake it after that.
    void EndAt(uint64_t atMs) { endAt_ = atMs; }

    Surface& Screen() override { return screen_; }
    void Present(const RECT* rects, size_t count) override;
    uint64_t Now() override { return now_; }
    bool Wait(Event& ev, uint64_t deadline) override;
    void WarpPointer(POINT p) override;
    void ShowPointer(bool show) override { pointerShown_ = show; }
    bool Lock(std::string& error) override;
    void Unlock() override { locked_ = false; }
    RECT DialogArea() override { return dialogArea_; }

    // What a test can look at.
    bool PointerShown() const { return pointerShown_; }
    bool Locked() const { return locked_; }
    size_t PresentCount() const { return presentCount_; }
    size_t PendingEvents() const { return queue_.size() - next_; }
    void SetLockFails(bool fails) { lockFails_ = fails; }
    // One monitor of a screen made of several, as a real display reports it; empty: none.
    void SetDialogArea(RECT area) { dialogArea_ = area; }

protected:
    // The virtual clock; a test's back end moves it on to stand for time spent elsewhere.
    uint64_t now_ = 0;

private:
    POINT Clipped(int x, int y) const;

    PixelMemory pixels_;
    Surface screen_;
    std::vector<ScriptedEvent> queue_;  // sorted by time, stable
    size_t next_ = 0;
    uint64_t endAt_ = kNoDeadline;
    bool pointerShown_ = true;
    bool locked_ = false;
    bool lockFails_ = false;
    size_t presentCount_ = 0;
    RECT dialogArea_{};
};

}  // namespace win::backend
