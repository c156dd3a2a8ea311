/*
 * Copies each screen into a reused buffer, encodes the copies on several threads and still writes
 * the files in order of arrival. Add queues a copy; Work encodes it, hands the buffer back, then
 * waits until written_ reaches that frame's order. One mutex guards the queue, the free list, the
 * counters and error_, and one condition variable serves every wait, hence notify_all. Add and
 * Finish touch workers_ without the mutex, so they must be called from one thread.
 */
#include "app/frame_writer.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/kernel/signals.h"
#include "platform/messages.h"
#include "platform/png/png_io.h"

namespace app {

namespace {

// Copies of the screen in flight together take at most this much memory (two always fit); each
// worker's encoded file comes on top.
constexpr size_t kMemoryBudget = size_t{256} << 20;

// The affinity mask can allow fewer cores than the machine has. hardware_concurrency may return 0,
// so at least 1 is used.
unsigned CoresOfThisProcess() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

std::string FramePath(const std::string& folder, uint32_t n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05u.png", n);
    return folder + "/" + name;
}

}  // namespace

FrameWriter::FrameWriter(std::string folder, unsigned workers)
    : folder_(std::move(folder)), cores_(workers ? workers : CoresOfThisProcess()) {}

FrameWriter::~FrameWriter() { Finish(); }

size_t FrameWriter::FramesInFlight(size_t bytes, unsigned cores) {
    // One frame for each worker and the one being taken from the screen.
    const size_t byMemory = bytes ? kMemoryBudget / bytes : kMemoryBudget;
    // A 1920x1080 screen takes 8294400 bytes, so 32 fit the budget; 8 cores then give 9 copies. At
    // least one core is assumed, which keeps the upper bound from falling below 2.
    return std::clamp<size_t>(byMemory, 2, size_t{std::max(cores, 1u)} + 1);
}

void FrameWriter::Start(size_t frameBytes) {
    limit_ = FramesInFlight(frameBytes, cores_);
    const win::backend::signals::BlockedHere blocked;  // the workers inherit the mask
    for (size_t i = 0; i + 1 < limit_; ++i) workers_.emplace_back([this] { Work(); });
}

void FrameWriter::Add(uint32_t number, const win::backend::Surface& screen) {
    const size_t width = static_cast<size_t>(std::max(screen.width, 0)), height = static_cast<size_t>(std::max(screen.height, 0));
    if (workers_.empty()) Start(width * height * sizeof(uint32_t));
    Frame frame;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !free_.empty() || inFlight_ < limit_; });
        // inFlight_ never goes down: a buffer, once made, circulates through free_.
        if (free_.empty()) ++inFlight_;
        else frame = std::move(free_.back()), free_.pop_back();
    }
    frame.number = number;
    frame.width = screen.width, frame.height = screen.height;
    frame.pixels.resize(screen.pixels ? width * height : 0);
    for (size_t y = 0; y < frame.pixels.size() / std::max<size_t>(width, 1); ++y)
        std::memcpy(&frame.pixels[y * width], screen.row(static_cast<int>(y)), width * sizeof(uint32_t));
    {
        std::lock_guard lock(mutex_);
        // Turns go by this gapless count, as the caller's `number` may skip or repeat.
        frame.order = added_++;
        queued_.push_back(std::move(frame));
    }
    changed_.notify_all();
}

void FrameWriter::Work() {
    std::vector<uint8_t> png;
    for (;;) {
        Frame frame;
        bool failedBefore = false;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || !queued_.empty(); });
            if (queued_.empty()) return;
            frame = std::move(queued_.front());
            queued_.pop_front();
            failedBefore = !error_.empty();
        }
        const std::string path = FramePath(folder_, frame.number);
        const uint64_t order = frame.order;
        std::string error;
        bool encoded = false;
        if (failedBefore) {
        } else if (frame.pixels.empty()) {
            error = win::Fill(win::Tr("cannot write {1}: the picture is empty"), {path});
        } else if (!(encoded = win::backend::EncodePng(win::backend::Surface{frame.width, frame.height, frame.width, frame.pixels.data()}, png, error))) {
            error = win::Fill(win::Tr("cannot write {1}: {2}"), {path, error});
        }
        // The copy is encoded: its memory can take the next screen.
        {
            std::lock_guard lock(mutex_);
            free_.push_back(std::move(frame));
        }
        changed_.notify_all();
        std::unique_lock lock(mutex_);
        // Order 5, encoded before order 4, waits here until written_ is 5. The queue is first in,
        // first out, so the earliest unwritten frame is already with a worker and the wait ends.
        changed_.wait(lock, [&] { return written_ == order; });
        // Only the frame whose turn it is writes or fails, so error_ cannot change meanwhile.
        if (error_.empty()) {
            if (!encoded) {
                error_ = error;
            } else {
                // The file is written without the mutex, so Add and the other workers go on
                // meanwhile.
                lock.unlock();
                const bool wrote = win::backend::WriteFile(path, png, error);
                lock.lock();
                if (!wrote) error_ = error;
            }
        }
        // Counted after a failure too, or the later frames and Finish would wait forever.
        ++written_;
        lock.unlock();
        changed_.notify_all();
    }
}

std::string FrameWriter::Error() {
    std::lock_guard lock(mutex_);
    return error_;
}

std::string FrameWriter::Finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return written_ == added_; });
    stopping_ = true;
    // Workers need the mutex to see stopping_, so joining with it held would deadlock.
    lock.unlock();
    changed_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    lock.lock();
    // A later Add finds no workers and starts a new pool, which must not stop at once.
    stopping_ = false;
    return error_;
}

}  // namespace app
