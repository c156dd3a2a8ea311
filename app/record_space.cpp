#include "app/record_space.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/messages.h"
#include "platform/png/png_io.h"
#include "platform/user.h"

namespace app {

namespace {

uint64_t SaturatingProduct(uint64_t a, uint64_t b) { return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b; }

uint64_t MegabytesUp(uint64_t bytes) { return bytes / 1000000 + (bytes % 1000000 != 0); }

}  // namespace

std::optional<uint64_t> FramesAtMost(const Options& options, const std::vector<win::backend::ScriptedEvent>& script,
                                     uint16_t speed) {
    // Only the saver window's ticks are recorded.
    if (options.record.empty() || !IsSaverCommandLine(options.commandLine)) return 0;
    if (options.ticks) return *options.ticks;
    if (options.backend != BackendKind::Headless || options.script.empty()) return std::nullopt;
    // One tick per interval at most; the timer starts at the clock's 0 at the earliest.
    // The saver's timer asks for `speed` ms; the platform never makes a timer shorter than its minimum.
    return win::backend::ScriptEnd(script) / std::max<uint64_t>(speed, win::USER_TIMER_MINIMUM) + 1;
}

std::string RoomProblem(const std::string& dir, uint64_t frames, int width, int height, uint64_t freeBytes) {
    const uint64_t need = SaturatingProduct(frames, win::backend::PngSizeAtMost(width, height));
    if (need <= freeBytes) return {};
    return win::Fill(win::Tr("--record: {1} frames of {2}x{3} may need {4} MB, but {5} has {6} MB free (ask for fewer "
                             "--ticks, a smaller --size, or another folder)"),
                     {std::to_string(frames), std::to_string(width), std::to_string(height),
                      std::to_string(MegabytesUp(need)), dir, std::to_string(freeBytes / 1000000)});
}

std::string RecordRoomProblem(const std::string& dir, uint64_t frames, int width, int height) {
    struct statvfs fs {};
    if (statvfs(dir.c_str(), &fs) != 0) return win::Fill(win::Tr("--record: cannot read the free space of {1}: {2}"), {dir, std::strerror(errno)});
    return RoomProblem(dir, frames, width, height, SaturatingProduct(fs.f_bavail, fs.f_frsize));
}

}  // namespace app
