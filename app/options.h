// The start-up code's own options, taken out of the command line before the rest reaches
// SaverWinMain.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

enum class BackendKind { X11, Headless };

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
    std::string commandLine;  // what remains, joined with single blanks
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

// `args` are the arguments after the program name. `haveDisplay` is whether $DISPLAY is set; it
// decides the default back end.
ParseOutcome ParseOptions(const std::vector<std::string>& args, bool haveDisplay);

// True when the command line selects saver mode ("/s", "-s" or "s" in any letter case).
bool IsSaverCommandLine(const std::string& commandLine);

// The one-line synopsis printed after a bad option, and the whole --help text.
std::string UsageLine();
std::string UsageText();

}  // namespace app
