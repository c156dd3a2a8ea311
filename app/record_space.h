// Room for a recording: a run that records refuses to start when its folder's file system could
// fill up before the run ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "platform/backend/headless/headless.h"

namespace app {

// The most frames the run records, when something bounds its length: --ticks, else the end of a
// headless saver's script at the saver's tick interval (`speed`, the module's setting, in ms).
// std::nullopt when nothing does (a saver on X without --ticks ends when it is woken), 0 when
// nothing is recorded.
std::optional<uint64_t> FramesAtMost(const Options& options, const std::vector<win::backend::ScriptedEvent>& script,
                                     uint16_t speed);

// What is wrong when `frames` frames of width x height may not fit into `freeBytes`; empty when
// they fit.
std::string RoomProblem(const std::string& dir, uint64_t frames, int width, int height, uint64_t freeBytes);

// RoomProblem for the free space of the folder's file system (or why it cannot be read).
std::string RecordRoomProblem(const std::string& dir, uint64_t frames, int width, int height);

}  // namespace app
