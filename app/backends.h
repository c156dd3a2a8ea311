// The back ends the program can run on, as a table: its name on the command line, whether it
// can run here, how to open it. With no --backend the first row that can run here is taken.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/png/png_io.h"

namespace app {

// What the start-up code knows of the machine it runs on.
struct Environment {
    bool haveDisplay = false;       // $DISPLAY is set
    bool waylandAvailable = false;  // a compositor to connect to (WaylandFromEnvironment)
    bool waylandPreferred = false;  // and $DISPLAY is not forced
};

// What the start-up code read from files for the back end before opening it.
struct BackendInputs {
    std::optional<win::backend::Picture> desktop;    // --desktop
    std::vector<win::backend::ScriptedEvent> script;  // --script
    // The run must be a lock (password protection is on): the back end must hold all input
    // before it covers anything, or refuse.
    bool lock = false;
};

struct BackendRow {
    BackendKind kind;
    const char* name;  // as --backend= names it
    // Why it cannot run here, in a few words; nullptr when it can.
    const char* (*unavailable)(const Environment& here);
    // nullptr with a one-line `error` when the outside world refuses it.
    std::unique_ptr<win::backend::Backend> (*open)(const Options& options, BackendInputs inputs, std::string& error);
    // Whether it is the default here when it can run; nullptr: whenever it can run.
    bool (*preferred)(const Environment& here) = nullptr;
};

std::span<const BackendRow> Backends();
const BackendRow* FindBackend(std::string_view name);
const BackendRow& BackendOf(BackendKind kind);
// The first row that can run here and is preferred there.
const BackendRow& DefaultBackend(const Environment& here);
// Every row's name, as a sentence lists them: "x11 or headless".
std::string BackendNames();

}  // namespace app
