/*
 * Simulates a display in memory, with a virtual clock and a queue of events ordered by time. Wait
 * drives a run: it delivers the next due event, moves the clock to the deadline, or ends the run
 * with Terminate. Add sorts new events into the part of the queue not yet delivered, which starts
 * at next_. Pointer positions from events and from warps both pass through Clipped.
 */
#include "platform/backend/headless/headless.h"

#include <algorithm>
#include <new>

#include "platform/backend/headless/test_picture.h"
#include "platform/kernel/signals.h"
#include "platform/messages.h"

namespace win::backend {

namespace {

// The screen's pixels, black; running out of memory here is as fatal as it is for any container.
PixelMemory Pixels(int width, int height) {
    PixelMemory m(static_cast<size_t>(width) * static_cast<size_t>(height));
    // A screen with a zero side needs no pixels, so null is a failure only when both sides are
    // positive.
    if (!m.data() && width > 0 && height > 0) throw std::bad_alloc();
    return m;
}

}  // namespace

uint64_t ScriptEnd(const std::vector<ScriptedEvent>& script) {
    uint64_t last = 0;
    for (const ScriptedEvent& e : script) last = std::max(last, e.at);
    // Compares by subtraction because the sum itself could wrap: a last event at 1000 gives 6000,
    // one too near the maximum gives UINT64_MAX.
    return last > UINT64_MAX - kRunOnAfterScriptMs ? UINT64_MAX : last + kRunOnAfterScriptMs;
}

HeadlessBackend::HeadlessBackend(int width, int height)
    : pixels_(Pixels(width, height)), screen_{width, height, width, pixels_.data()} {
    DrawTestPicture(screen_);
}

HeadlessBackend::HeadlessBackend(int width, int height, const Picture& desktop)
    : pixels_(Pixels(width, height)), screen_{width, height, width, pixels_.data()} {
    // Copies only the overlap, so a larger picture loses its right and bottom edges.
    int rows = std::min(height, desktop.height), cols = std::min(width, desktop.width);
    for (int y = 0; y < rows; ++y) {
        const uint32_t* src = desktop.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(desktop.width);
        std::copy(src, src + cols, screen_.row(y));
    }
}

void HeadlessBackend::Add(const Event& event, uint64_t atMs) {
    auto later = [](uint64_t at, const ScriptedEvent& e) { return at < e.at; };
    // Searching from next_ keeps a late addition out of the delivered part; upper_bound puts it
    // after events of equal time.
    auto where = std::upper_bound(queue_.begin() + static_cast<ptrdiff_t>(next_), queue_.end(), atMs, later);
    queue_.insert(where, ScriptedEvent{atMs, event});
}

void HeadlessBackend::Add(const std::vector<ScriptedEvent>& events) {
    for (const ScriptedEvent& e : events) Add(e.event, e.at);
}

void HeadlessBackend::Present(const RECT* rects, size_t count) {
    (void)rects;
    // Counts rectangles, not calls.
    presentCount_ += count;
}

POINT HeadlessBackend::Clipped(int x, int y) const {
    // The inner max keeps the upper bound at 0 for an empty screen, as clamp needs ordered bounds.
    return POINT{static_cast<int16_t>(std::clamp(x, 0, std::max(screen_.width - 1, 0))),
                 static_cast<int16_t>(std::clamp(y, 0, std::max(screen_.height - 1, 0)))};
}

bool HeadlessBackend::Wait(Event& ev, uint64_t deadline) {
    // A real signal (the start-up code installs the pipe) stops a headless run as it stops any.
    if (signals::Take()) {
        ev = Event{};
        ev.type = EventType::Terminate;
        return true;
    }
    if (next_ < queue_.size() && queue_[next_].at <= deadline) {
        // An event added for a time already past arrives now: at clock 100, one due at 40 leaves
        // the clock at 100.
        now_ = std::max(now_, queue_[next_].at);
        ev = queue_[next_++].event;
        switch (ev.type) {
            case EventType::PointerMove:
            case EventType::ButtonDown:
            case EventType::ButtonUp:
                // Like a real pointer, a scripted one stays on the screen.
                pointer_ = Clipped(ev.x, ev.y);
                ev.x = pointer_.x, ev.y = pointer_.y;
                break;
            default:
                break;
        }
        return true;
    }
    const bool usedUp = next_ == queue_.size();
    // Without a deadline any queued event would have been due above, so here the queue is used up.
    if (deadline == kNoDeadline || (usedUp && deadline >= endAt_)) {
        // Nothing can ever happen again: end the run instead of waiting forever.
        if (usedUp && endAt_ != kNoDeadline) now_ = std::max(now_, endAt_);
        ev = Event{};
        ev.type = EventType::Terminate;
        return true;
    }
    now_ = std::max(now_, deadline);
    return false;
}

void HeadlessBackend::WarpPointer(POINT p) { pointer_ = Clipped(p.x, p.y); }

bool HeadlessBackend::Lock(std::string& error) {
    if (lockFails_) {
        error = Tr("cannot lock the input (refused on purpose)");
        return false;
    }
    locked_ = true;
    return true;
}

}  // namespace win::backend
