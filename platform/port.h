// What the start-up code and the tests need from the platform beyond the system's own calls:
// choosing the back end, observing the loop, forcing failures. The application folders never use it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/types.h"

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

// Called after every dispatched message (recording frames, counting ticks).
void SetAfterDispatch(std::function<void(const MSG&)> observer);
// Called when the back end reports that the run must end (signal, lost input source).
void SetTerminateHandler(std::function<void()> handler);

// When set, srand() ignores its argument and seeds with this value.
void ForceSeed(uint32_t seed);
void ClearForcedSeed();

// Failure injection for the callers' failure paths.
void SetProcInstancesAvailable(bool available);
void SetRegisterWindowMessageFails(bool fails);
void SetCreateBitmapFails(bool fails);

// The module's resources: what LoadString, DialogBox and LoadIcon read (see resources/).
struct StringEntry {
    UINT id;
    const char* text;  // Windows-1252 bytes
};
void SetStringTable(const StringEntry* entries, size_t count);

struct DialogItem {
    const char* className;  // "BUTTON", "EDIT", "STATIC" or a registered class
    int16_t id;
    const char* text;  // Windows-1252 bytes
    DWORD style;       // WS_CHILD and WS_VISIBLE are added by the dialog manager
    int16_t x, y, cx, cy;  // dialog units
};
struct DialogTemplate {
    uint16_t id;
    DWORD style;
    int16_t x, y, cx, cy;  // dialog units
    const char* caption;
    int16_t pointSize;
    const char* faceName;
    const DialogItem* items;
    size_t count;
};
void SetDialogTemplates(const DialogTemplate* templates, size_t count);
const DialogTemplate* FindDialogTemplate(uint16_t id);

// A 32 x 32 icon: 32 rows of 32 characters, each a hex digit naming one of the 16 standard
// colours, or '.' for a transparent pixel.
struct IconTemplate {
    uint16_t id;
    const char* const* rows;
};
void SetIcons(const IconTemplate* icons, size_t count);
const IconTemplate* FindIcon(uint16_t id);

// What the program is called on disk and in the environment, which the system never had to say.
// The start-up sets them before any other call; an empty name turns its use off.
struct ProgramNames {
    std::string profileFolder;       // the profile folder's name in $XDG_CONFIG_HOME or ~/.config
    std::string profileDirVariable;  // the environment variable that names the profile folder
    std::string lockFile;            // the previous-instance lock's file name
};
void SetProgramNames(ProgramNames names);
const ProgramNames& GetProgramNames();

// The folder that holds the previous-instance claims, one per display: the lock file's name
// without ".lock", in $XDG_RUNTIME_DIR, else in the profile folder (made when missing). It is not
// made here. Empty without a lock file's name or a folder to put it in.
std::string InstanceClaimFolder();

// Under a locker the locker alone knows whether waking asks for the password, and checks what was
// typed (LockerProtection and LockerAccepts in kernel.h hand its word to the module).
struct LockAuthority {
    bool protectedOn = false;
    std::function<bool(const char* typed)> accepts;
};
void SetLockAuthority(std::optional<LockAuthority> authority);

// Every setting made through this header back to that of a process that has made none (a run, if
// one is started, goes on). For tests, which share one process.
void ResetSettings();

// Profile folder: the folder this sets, else the one the profile variable names, else the
// profile folder's name in $XDG_CONFIG_HOME, else in ~/.config.
void SetProfileDir(const std::string& dir);
std::string ProfileDir();

}  // namespace port
}  // namespace win
