// The start-up code's own options, taken out of the command line before the rest reaches
// SaverWinMain.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The program's name, as it begins every message and names its windows.
constexpr char kProgramName[] = "korvane-bitmap6";

// The back ends, one row each in backends.cpp.
enum class BackendKind { X11, Headless, Wayland };

// What ends a lock: the shared password of the profile, or the account's own through PAM.
enum class Unlock { Shared, Account };

// --set-password: set the password (asked on the terminal or read from a pipe), or turn
// protection off; no run follows.
enum class PasswordChange { None, Set, Off };

struct Options {
    BackendKind backend = BackendKind::Headless;
    int width = 640;
    int height = 480;
    bool sizeGiven = false;
    std::string desktop;            // PNG file; empty: the built-in picture
    std::optional<uint32_t> ticks;  // end the run after this many saver ticks
    std::string record;             // folder for frame-NNNNN.png
    std::optional<uint32_t> seed;
    std::string profileDir;
    std::string script;
    // Framework mode: saver mode inside a window another screen-saver framework owns, which also
    // owns waking and locking. Asked for with --root, --window-id or $XSCREENSAVER_WINDOW.
    bool root = false;                  // --root as given
    std::optional<uint32_t> windowId;   // --window-id as given
    bool framework = false;
    uint32_t frameworkWindow = 0;       // the X window to draw in; 0: the root window
    PasswordChange passwordChange = PasswordChange::None;
    std::string commandLine;  // what remains, joined with single blanks ("/s" in framework mode)
    std::optional<Unlock> unlock;  // --unlock; unset: the profile's setting decides
    std::optional<int> readyFd;    // --ready-fd: gets a newline once the lock holds
    bool daemonize = false;        // --daemonize: return to the caller once the lock holds
};

// What parsing decided: run with `options`, or end at once with `exitCode` after printing `out`
// to standard output and `err` to standard error.
struct ParseOutcome {
    bool run = false;
    int exitCode = 0;
    std::string out;
    std::string err;
    Options options;
};

// `args` are the arguments after the program name. `haveDisplay` is whether $DISPLAY is set;
// `wayland` whether a Wayland compositor is there to connect to, and whether it is the default
// (see WaylandFromEnvironment). Together they decide the default back end: Wayland, else X11,
// else headless for a run with --ticks or --script (without them: no display, exit 1). `frameworkWindowVar` is $XSCREENSAVER_WINDOW (nullptr when unset).
struct WaylandSeen {
    bool available = false;  // $WAYLAND_DISPLAY is set or $XDG_RUNTIME_DIR/wayland-0 exists
    bool preferred = false;  // available, and $DISPLAY is not forced
    bool reachable = true;   // a compositor answers on its socket
    std::string name{};      // the compositor's name, for messages
};
ParseOutcome ParseOptions(const std::vector<std::string>& args, bool haveDisplay,
                          const char* frameworkWindowVar = nullptr, WaylandSeen wayland = {});

// What the environment says about Wayland. $DISPLAY counts as forced when $XDG_SESSION_TYPE is
// "x11": the session itself is an X session, and a compositor socket seen from it (a nested
// compositor, a stale socket) does not take the saver away from the X display.
WaylandSeen WaylandFromEnvironment();

// An X window id as the framework and users write it: decimal or 0x hex, 1 to 0xFFFFFFFF.
std::optional<uint32_t> ParseWindowId(std::string_view text);

// True when the command line selects saver mode, as the module decides it (SelectLaunchMode).
bool IsSaverCommandLine(const std::string& commandLine);

// The one-line synopsis printed after a bad option, and the whole --help text.
std::string UsageLine();
std::string UsageText();

// The names of every option the parser takes, without the leading "--".
std::vector<std::string> OptionNames();

}  // namespace app
