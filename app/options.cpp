// Option parsing: a table of names, each with a handler that checks and stores its value.
#include "app/options.h"

#include <cctype>
#include <charconv>
#include <cstring>

#ifndef KORVANE_VERSION
#define KORVANE_VERSION "1.0.0"
#endif

namespace app {

namespace {

constexpr int kMaxSide = 16384;

// Returns an empty text on success, else what is wrong with the value.
using Handler = std::string (*)(Options&, std::string_view value);

struct OptionSpec {
    const char* name;
    bool takesValue;
    Handler handler;  // nullptr for --help and --version, which end parsing
};

bool Unsigned(std::string_view text, uint64_t max, uint64_t& value) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value <= max;
}

// Built by appending: GCC 12 gives a false -Wrestrict alarm on `"'" + std::string(v)` at -O3.
std::string Quoted(std::string_view v) {
    std::string out(1, '\'');
    out.append(v);
    out += '\'';
    return out;
}

std::string SetBackend(Options& o, std::string_view v) {
    if (v == "x11") o.backend = BackendKind::X11;
    else if (v == "headless") o.backend = BackendKind::Headless;
    else return "unknown back end " + Quoted(v) + " (x11 or headless)";
    return {};
}

std::string SetSize(Options& o, std::string_view v) {
    size_t x = v.find_first_of("xX");
    uint64_t w = 0, h = 0;
    if (x == std::string_view::npos || !Unsigned(v.substr(0, x), kMaxSide, w) ||
        !Unsigned(v.substr(x + 1), kMaxSide, h) || w == 0 || h == 0)
        return "bad size " + Quoted(v) + " (WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxSide) + ")";
    o.width = static_cast<int>(w), o.height = static_cast<int>(h), o.sizeGiven = true;
    return {};
}

std::string SetTicks(Options& o, std::string_view v) {
    uint64_t n = 0;
    if (!Unsigned(v, UINT32_MAX, n) || n == 0) return "bad tick count " + Quoted(v) + " (1 to 4294967295)";
    o.ticks = static_cast<uint32_t>(n);
    return {};
}

std::string SetSeed(Options& o, std::string_view v) {
    uint64_t n = 0;
    if (!Unsigned(v, UINT32_MAX, n)) return "bad seed " + Quoted(v) + " (0 to 4294967295)";
    o.seed = static_cast<uint32_t>(n);
    return {};
}

// Options naming a file or folder: any non-empty text.
template <std::string Options::*Field>
std::string SetPath(Options& o, std::string_view v) {
    if (v.empty()) return "an empty file name";
    o.*Field = std::string(v);
    return {};
}

constexpr OptionSpec kOptions[] = {
    {"backend", true, SetBackend},
    {"size", true, SetSize},
    {"desktop", true, SetPath<&Options::desktop>},
    {"ticks", true, SetTicks},
    {"record", true, SetPath<&Options::record>},
    {"seed", true, SetSeed},
    {"profile-dir", true, SetPath<&Options::profileDir>},
    {"script", true, SetPath<&Options::script>},
    {"help", false, nullptr},
    {"version", false, nullptr},
};

const OptionSpec* Find(std::string_view name) {
    for (const OptionSpec& spec : kOptions)
        if (name == spec.name) return &spec;
    return nullptr;
}

ParseOutcome Fail(std::string message, bool withUsage = false) {
    ParseOutcome r;
    r.exitCode = 2;
    r.err = "korvane-bitmap6: " + message + "\n";
    if (withUsage) r.err += UsageLine();
    return r;
}

}  // namespace

std::string UsageLine() {
    return "usage: korvane-bitmap6 [--backend=x11|headless] [--size=WxH] [--desktop=FILE.png] [--ticks=N]\n"
           "                       [--record=DIR] [--seed=N] [--profile-dir=DIR] [--script=FILE] [/s | /c]\n";
}

std::string UsageText() {
    return UsageLine() +
           "\n"
           "Started with /s the saver covers the screen until a key, a click or a mouse move wakes it.\n"
           "Started with /c, or with anything else, it shows its configure dialog.\n"
           "\n"
           "  --backend=x11|headless  where to run (x11 when $DISPLAY is set, else headless)\n"
           "  --size=WxH              headless screen size (default 640x480, or the --desktop picture's)\n"
           "  --desktop=FILE.png      the desktop picture to start from instead of the screen's\n"
           "  --ticks=N               end the run after N saver ticks\n"
           "  --record=DIR            write the screen as DIR/frame-NNNNN.png after every tick\n"
           "  --seed=N                seed the random numbers with N instead of the time\n"
           "  --profile-dir=DIR       read and write control.ini in DIR\n"
           "  --script=FILE           headless input events, one per line (see docs/headless.md)\n"
           "  --help, --version       show this text or the version and exit\n"
           "  --                      every word after this one belongs to the command line\n";
}

bool IsSaverCommandLine(const std::string& commandLine) {
    if (commandLine.size() > 2) return false;
    std::string s = commandLine;
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s == "/s" || s == "-s" || s == "s";
}

ParseOutcome ParseOptions(const std::vector<std::string>& args, bool haveDisplay) {
    ParseOutcome r;
    Options& o = r.options;
    o.backend = haveDisplay ? BackendKind::X11 : BackendKind::Headless;
    std::vector<std::string_view> words;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        std::string_view a = arg;
        if (optionsEnded || a.size() <= 2 || a.substr(0, 2) != "--") {
            if (a == "--" && !optionsEnded) optionsEnded = true;
            else words.push_back(a);
            continue;
        }
        size_t eq = a.find('=');
        std::string_view name = a.substr(2, eq == std::string_view::npos ? std::string_view::npos : eq - 2);
        const OptionSpec* spec = Find(name);
        if (!spec) return Fail(std::string("unknown option ").append(a.substr(0, eq)), true);
        if (spec->takesValue && eq == std::string_view::npos)
            return Fail(std::string("option --").append(name).append(" needs a value (--").append(name).append("=...)"));
        if (!spec->takesValue && eq != std::string_view::npos)
            return Fail(std::string("option --").append(name).append(" takes no value"));
        if (!spec->handler) {
            r.exitCode = 0;
            r.out = name == "help" ? UsageText() : "korvane-bitmap6 " KORVANE_VERSION "\n";
            return r;
        }
        if (std::string e = spec->handler(o, a.substr(eq + 1)); !e.empty()) return Fail(std::string("--").append(name).append(": ").append(e));
    }
    if (o.backend == BackendKind::X11 && !haveDisplay)
        return Fail("--backend=x11: no display to open ($DISPLAY is not set)");
    if (o.backend == BackendKind::X11 && !o.script.empty())
        return Fail("--script works only with --backend=headless");
    for (size_t i = 0; i < words.size(); ++i) {
        if (i) o.commandLine += ' ';
        o.commandLine += words[i];
    }
    r.run = true;
    return r;
}

}  // namespace app
