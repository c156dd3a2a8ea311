// What the start-up code and the tests need from the platform beyond the system's own calls:
// choosing the back end, observing the loop, forcing failures. The application folders never use it.
// Each layer declares its own part in its folder (kernel/port.h, gdi/port.h, user/port.h), so that
// no layer includes this header, which sits above them all.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gdi/port.h"
#include "platform/kernel/port.h"
#include "platform/types.h"
#include "platform/user/port.h"

namespace win {
namespace backend {
class Backend;
}

namespace port {

// How a run shows itself: windows of its own (configure mode), or the desktop picture under a
// cover that holds all input (saver mode).
enum class Show { Windows, Cover };
// Installs the back end and sizes the screen from it. Must come before any other call. With
// Show::Cover the back end captures the desktop, locks the input and covers the screen first;
// when it cannot, returns false with its one-line `error`, the back end is dropped and the
// screen is left as it was.
bool Start(std::unique_ptr<backend::Backend> backend, Show show, std::string& error);
// Start with Show::Windows.
void Start(std::unique_ptr<backend::Backend> backend);
// Tears down windows, timers, hooks and the back end (pointer shown, cover gone, input released).
void Stop();
backend::Backend& CurrentBackend();
bool Started();

// Under a locker the locker alone knows whether waking asks for the password, and checks what was
// typed (LockerProtection and LockerAccepts in kernel.h hand its word to the module).
struct LockAuthority {
    bool protectedOn = false;
    std::function<bool(const char* typed)> accepts;
    // What the locker said with its last verdict instead of the wrong-password text (Windows-1252;
    // empty: nothing); LockerMessage in kernel.h hands it to the module.
    std::function<std::string()> message;
};
void SetLockAuthority(std::optional<LockAuthority> authority);

// Every setting made through this header and the layers' parts of it back to that of a process
// that has made none (a run, if one is started, goes on). For tests, which share one process.
void ResetSettings();

}  // namespace port
}  // namespace win
