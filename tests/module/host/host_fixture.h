// A screen in memory, a virtual clock and scripted input, enough to run the host's procedures.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "module/common/module_state.h"
#include "platform/api.h"
#include "platform/backend/backend.h"
#include "platform/port.h"
#include "module/resources/resources.h"

namespace host_test {

// Time moves only when the platform waits: the clock jumps to the next scripted event or to the
// deadline, so tests run without real delays. ScriptedBackend holds the pixels, the clock and the
// event queue, while HostTest hands it to the platform and keeps a plain pointer for adding input
// and reading results. A test calls StartPlatform before anything else that touches the platform,
// and TearDown stops it again.
class ScriptedBackend : public win::backend::Backend {
public:
    ScriptedBackend(int w, int h) : pixels_(static_cast<size_t>(w) * h, 0x00336699) {
        surface_.width = w;
        surface_.height = h;
        surface_.stride = w;
        surface_.pixels = pixels_.data();
    }
    win::backend::Surface& Screen() override { return surface_; }
    uint64_t Now() override { return now_; }
    bool Wait(win::backend::Event& ev, uint64_t deadline) override {
        if (!events_.empty() && events_.front().first <= deadline) {
            // The clock does not run backwards; an event stamped earlier than now is delivered at
            // the current time. With an event at 1000, a wait until 500 times out at 500, and a
            // wait until 1500 returns it at 1000.
            if (events_.front().first > now_) now_ = events_.front().first;
            ev = events_.front().second;
            events_.pop_front();
            return true;
        }
        // With no input left and no deadline the wait could not end, so a Terminate event breaks
        // the loop.
        if (deadline == win::backend::kNoDeadline) {
            ev = win::backend::Event{};
            ev.type = win::backend::EventType::Terminate;
            return true;
        }
        if (deadline > now_) now_ = deadline;
        return false;
    }
    // Events stay in the order they were added and only the front one is examined, so add them by
    // ascending time.
    void At(uint64_t t, win::backend::Event ev) { events_.emplace_back(t, ev); }
    void SetPointer(int16_t x, int16_t y) { pointer_ = win::POINT{x, y}; }
    void ShowPointer(bool show) override { pointerShown_ = show; }
    bool pointerShown() const { return pointerShown_; }

private:
    std::vector<uint32_t> pixels_;
    win::backend::Surface surface_;
    uint64_t now_ = 0;
    bool pointerShown_ = true;
    std::deque<std::pair<uint64_t, win::backend::Event>> events_;
};

// Starts the platform on a scripted screen with the module's resources and a fresh profile folder.
class HostTest : public ::testing::Test {
protected:
    void StartPlatform(int w = 640, int h = 480) {
        ResetModuleState();
        char tmpl[] = "/tmp/korvane-host-XXXXXX";
        profileDir_ = mkdtemp(tmpl);
        win::port::SetProfileDir(profileDir_);
        resources::Install();
        auto backend = std::make_unique<ScriptedBackend>(w, h);
        // Taken before the move, after which the local pointer is empty and the platform owns the
        // backend.
        backend_ = backend.get();
        win::port::Start(std::move(backend));
    }
    void TearDown() override {
        // The platform stops before its profile folder is deleted. Both checks cover a test that
        // never got as far as starting it.
        if (win::port::Started()) win::port::Stop();
        if (!profileDir_.empty()) std::filesystem::remove_all(profileDir_);
    }
    void WriteProfile(const char* section, const char* key, const char* value) {
        win::WritePrivateProfileString(section, key, value, "control.ini");
    }
    ScriptedBackend* backend_ = nullptr;
    std::string profileDir_;
};

}  // namespace host_test
