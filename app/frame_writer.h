// The recording of --record: each frame is taken from the screen at once and encoded as PNG by a
// pool of workers, one a core, while the run goes on; the files are written in the order the
// frames came. The screen is copied as it is (the tick goes on at once) and the worker encodes
// the copy. A bounded number of copies is in flight (one a worker and the one being taken):
// adding waits while all are taken. Each worker has its own encoded file.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/backend.h"

namespace app {

class FrameWriter {
public:
    // Frames go to `folder`/frame-NNNNN.png. `workers` 0: one a core this process may run on.
    explicit FrameWriter(std::string folder, unsigned workers = 0);
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Takes a copy of the screen as frame `number`; the screen may change as soon as this returns.
    void Add(uint32_t number, const win::backend::Surface& screen);
    // The one-line error of the first frame that could not be written, empty while none failed.
    // Frames after it are not written.
    std::string Error();
    // Waits until every frame added is written (or left out after a failure); returns Error().
    std::string Finish();

    // How many copies of a screen of `bytes` bytes may be in flight on `cores` cores.
    static size_t FramesInFlight(size_t bytes, unsigned cores);

private:
    struct Frame {
        uint64_t order = 0;
        uint32_t number = 0;
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;  // the screen's rows, packed
    };
    void Work();
    void Start(size_t frameBytes);

    std::string folder_;
    unsigned cores_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> workers_;
    std::vector<Frame> free_;   // frames whose memory can take the next screen
    std::deque<Frame> queued_;  // taken, not yet encoded
    size_t inFlight_ = 0;       // frames made so far (free, queued, or with a worker)
    size_t limit_ = 0;
    uint64_t added_ = 0;        // frames added
    uint64_t written_ = 0;      // frames written or left out, in order
    bool stopping_ = false;
    std::string error_;
};

}  // namespace app
