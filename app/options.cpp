// Option parsing: a table of names, each with a handler that checks and stores its value.
#include "app/options.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "app/backends.h"
#include "app/module_info.h"
#include "module/module.h"
#include "platform/messages.h"

#ifndef KORVANE_VERSION
#define KORVANE_VERSION "1.0.0"
#endif
// Where the manual and the headless guide are installed (the build passes the prefix's folder).
#ifndef KORVANE_DOC_DIR
#define KORVANE_DOC_DIR "/usr/share/doc/korvane-bitmap6"
#endif

namespace app {

using win::Fill;
using win::Tr;

namespace {

// Bound for each side --size accepts; at the limit 16384 * 16384 is 268435456 pixels, which still
// fits a 32-bit int.
constexpr int kMaxSide = 16384;

// Returns an empty text on success, else what is wrong with the value.
using Handler = std::string (*)(Options&, std::string_view value);

// ParseOptions applies the value rules of a row before it calls the handler. A handler whose
// option takes no value can therefore ignore its second argument, and one with an optional value
// gets empty text when none was given.
struct OptionRow {
    const char* name;
    bool takesValue;
    Handler handler;  // nullptr for --help and --version, which end parsing
    // The value may also be the next word: screen-saver settings programs pass it that way.
    bool valueMayFollow = false;
    bool valueOptional = false;  // with takesValue: the option also stands alone
};

// Takes plain decimal digits only: the first-character test turns away empty text, signs and
// blanks, the end test any trailing text. Numbers too big for 64 bits fail through ec, others
// above max through the last comparison. Leading zeros pass, so "007" gives 7. On false, value may
// already hold a number and must not be used.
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
    const BackendRow* row = FindBackend(v);
    if (!row) return Fill(Tr("unknown back end {1} ({2})"), {Quoted(v), BackendNames()});
    o.backend = row->kind;
    return {};
}

// Splits at the first x or X and lets Unsigned judge both halves: "800x600" gives 800 and 600,
// while "800x600x2" fails because its second half is "600x2". A missing half is empty and fails
// too. Nothing is stored until both halves pass; sizeGiven then tells a requested 640x480 from the
// default.
std::string SetSize(Options& o, std::string_view v) {
    size_t x = v.find_first_of("xX");
    uint64_t w = 0, h = 0;
    if (x == std::string_view::npos || !Unsigned(v.substr(0, x), kMaxSide, w) ||
        !Unsigned(v.substr(x + 1), kMaxSide, h) || w == 0 || h == 0)
        return Fill(Tr("bad size {1} (WIDTHxHEIGHT, each 1 to {2})"), {Quoted(v), std::to_string(kMaxSide)});
    o.width = static_cast<int>(w), o.height = static_cast<int>(h), o.sizeGiven = true;
    return {};
}

// Zero is refused, so the later checks need only ask whether o.ticks is set to know that the run
// will end.
std::string SetTicks(Options& o, std::string_view v) {
    uint64_t n = 0;
    if (!Unsigned(v, UINT32_MAX, n) || n == 0) return Fill(Tr("bad tick count {1} (1 to 4294967295)"), {Quoted(v)});
    o.ticks = static_cast<uint32_t>(n);
    return {};
}

std::string SetSeed(Options& o, std::string_view v) {
    uint64_t n = 0;
    if (!Unsigned(v, UINT32_MAX, n)) return Fill(Tr("bad seed {1} (0 to 4294967295)"), {Quoted(v)});
    o.seed = static_cast<uint32_t>(n);
    return {};
}

// Options naming a file or folder: any non-empty text.
template <std::string Options::*Field>
std::string SetPath(Options& o, std::string_view v) {
    // ParseOptions reads an empty field as "option not given", so empty text has to be refused
    // here. Whether the file or folder exists is not checked at this point.
    if (v.empty()) return Tr("an empty file name");
    o.*Field = std::string(v);
    return {};
}

std::string SetWindowId(Options& o, std::string_view v) {
    std::optional<uint32_t> id = ParseWindowId(v);
    if (!id) return Fill(Tr("bad window id {1} (decimal or 0x hex, not 0)"), {Quoted(v)});
    o.windowId = id;
    return {};
}

// Both a bare --set-password and "--set-password=" arrive as empty text and ask for a new
// password. The message does not repeat a refused value, so a password typed there by mistake is
// not echoed.
std::string SetPasswordChange(Options& o, std::string_view v) {
    if (!v.empty() && v != "off") return Tr("takes no value, or =off to turn password protection off");
    o.passwordChange = v.empty() ? PasswordChange::Set : PasswordChange::Off;
    return {};
}

std::string SetRoot(Options& o, std::string_view) {
    o.root = true;
    return {};
}

std::string SetUnlock(Options& o, std::string_view v) {
    if (v == "account") o.unlock = Unlock::Account;
    else if (v == "shared") o.unlock = Unlock::Shared;
    else return Fill(Tr("unknown way {1} (account or shared)"), {Quoted(v)});
    return {};
}

std::string SetReadyFd(Options& o, std::string_view v) {
    uint64_t n = 0;
    if (!Unsigned(v, INT32_MAX, n)) return Fill(Tr("bad descriptor {1} (0 to 2147483647)"), {Quoted(v)});
    o.readyFd = static_cast<int>(n);
    return {};
}

std::string SetDaemonize(Options& o, std::string_view) {
    o.daemonize = true;
    return {};
}

// A new option needs a row here. The booleans after the handler are valueMayFollow and
// valueOptional: only window-id may take the next word as its value, and only set-password may go
// without one.
constexpr OptionRow kOptions[] = {
    {"backend", true, SetBackend},
    {"size", true, SetSize},
    {"desktop", true, SetPath<&Options::desktop>},
    {"ticks", true, SetTicks},
    {"record", true, SetPath<&Options::record>},
    {"seed", true, SetSeed},
    {"profile-dir", true, SetPath<&Options::profileDir>},
    {"script", true, SetPath<&Options::script>},
    {"root", false, SetRoot},
    {"window-id", true, SetWindowId, true},
    {"unlock", true, SetUnlock},
    {"ready-fd", true, SetReadyFd},
    {"daemonize", false, SetDaemonize},
    {"set-password", true, SetPasswordChange, false, true},
    {"help", false, nullptr},
    {"version", false, nullptr},
    {"module-info", false, nullptr},
};

const OptionRow* Find(std::string_view name) {
    for (const OptionRow& row : kOptions)
        if (name == row.name) return &row;
    return nullptr;
}

// Starts from a fresh outcome, so run stays false and neither the options nor a notice collected
// so far reaches the caller. Exit code 2 is the usual one for errors; the missing-display case
// changes it afterwards.
ParseOutcome Fail(std::string message, bool withUsage = false) {
    ParseOutcome r;
    r.exitCode = 2;
    r.err = std::string(kProgramName) + ": " + message + "\n";
    // Only the leading word is translated: the 6 characters of the English one are cut off the
    // synopsis, so UsageLine has to keep starting with exactly "usage:".
    if (withUsage) r.err += Tr("usage:") + UsageLine().substr(std::strlen("usage:"));
    return r;
}

// The text that an option ending the parse prints.
std::string AnswerFor(std::string_view name) {
    if (name == "help") return UsageText();
    if (name == "module-info") return ModuleInfoText();
    // Any other name lands here, so a further row with a null handler needs its own test above, or
    // it would print the version.
    return "korvane-bitmap6 " KORVANE_VERSION "\n";
}

// Framework mode from --root, --window-id or the framework's variable; checked against the rest.
// Returns an empty text or what is wrong.
std::string ResolveFramework(Options& o, bool backendGiven, bool haveDisplay, const char* var) {
    const bool saverLine = o.commandLine.empty() || IsSaverCommandLine(o.commandLine);
    const bool asked = o.root || o.windowId;
    // The variable alone counts where it can only mean the framework started us: a display, no
    // other back end asked for, no configure switch or other text.
    const bool fromVar = var && *var && !asked && haveDisplay && !backendGiven && saverLine;
    // A plain run leaves o untouched. A variable that does not count, for instance beside
    // --backend, is skipped without its text being checked.
    if (!asked && !fromVar) return {};
    if (asked && !saverLine)
        return Fill(Tr("--root and --window-id run the saver inside a window; the command line '{1}' does not go with them"),
                    {o.commandLine});
    // A framework's window is an X window: without --backend that settles the back end.
    if (asked && !backendGiven && haveDisplay) o.backend = BackendKind::X11;
    // A missing display is reported first, even when --backend named another back end.
    if (asked && o.backend != BackendKind::X11) {
        if (!haveDisplay) return Tr("--root and --window-id need a display ($DISPLAY is not set)");
        return Tr("--root and --window-id work only with --backend=x11");
    }
    // --window-id beats the variable, also when --root is given with it. --root alone uses the
    // variable and takes the root window only when that is unset or empty; a malformed variable is
    // an error, not a reason to fall back.
    if (o.windowId) {
        o.frameworkWindow = *o.windowId;
    } else if (var && *var) {
        std::optional<uint32_t> id = ParseWindowId(var);
        if (!id) return Fill(Tr("bad $XSCREENSAVER_WINDOW {1} (an X window id)"), {Quoted(var)});
        o.frameworkWindow = *id;
    } else {
        o.frameworkWindow = 0;  // the root window
    }
    // The later checks in ParseOptions now see an ordinary X11 saver run, even if the command line
    // was empty; o.framework is what sets it apart.
    o.framework = true;
    o.backend = BackendKind::X11;
    o.commandLine = "/s";
    return {};
}

}  // namespace

// Both forms are parsed into 64 bits, so the range test at the end sees the true number:
// 0x100000000 is 4294967296 and is refused instead of wrapping to 0. "0x1F" gives 31. A bare "0x"
// is too short for the hex branch and fails in the decimal one.
std::optional<uint32_t> ParseWindowId(std::string_view text) {
    uint64_t value = 0;
    bool ok = false;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::string_view hex = text.substr(2);
        if (std::isxdigit(static_cast<unsigned char>(hex[0]))) {
            auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
            ok = ec == std::errc() && end == hex.data() + hex.size();
        }
    } else {
        ok = Unsigned(text, UINT32_MAX, value);
    }
    // 0 must not pass as an id, because frameworkWindow uses it for the root window.
    if (!ok || value == 0 || value > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(value);
}

std::string UsageLine() {
    return "usage: korvane-bitmap6 [--backend=wayland|x11|headless] [--size=WxH] [--desktop=FILE.png] [--ticks=N]\n"
           "                       [--record=DIR] [--seed=N] [--profile-dir=DIR] [--script=FILE]\n"
           "                       [--root | --window-id ID] [--unlock=account|shared] [--ready-fd=N]\n"
           "                       [--daemonize] [--module-info] [/s | /c]\n";
}

std::string UsageText() {
    return UsageLine() +
           "\n"
           "Started with /s the saver covers the screen until a key, a click or a mouse move wakes it.\n"
           "Started with /c, or with anything else, it shows its configure dialog.\n"
           "\n"
           "  --backend=wayland|x11|headless\n"
           "                          where to run: wayland when $WAYLAND_DISPLAY is set (or\n"
           "                          $XDG_RUNTIME_DIR/wayland-0 exists) and $XDG_SESSION_TYPE is not x11,\n"
           "                          else x11 when $DISPLAY is set (also when the named compositor does not\n"
           "                          answer), else headless for a run with --ticks or --script\n"
           "  --size=WxH              headless screen size (default 640x480, or the --desktop picture's)\n"
           "  --desktop=FILE.png      the desktop picture to start from instead of the screen's\n"
           "  --ticks=N               end the run after N saver ticks (a headless saver needs this or --script)\n"
           "  --record=DIR            write the screen as DIR/frame-NNNNN.png after every tick\n"
           "  --seed=N                seed the random numbers with N instead of the time\n"
           "  --profile-dir=DIR       read and write control.ini in DIR\n"
           "  --script=FILE           headless input events, one per line (see " KORVANE_DOC_DIR "/headless.md);\n"
           "                          without --ticks a saver ends 5 s after the last one\n"
           "  --root                  run the saver in the window $XSCREENSAVER_WINDOW names, else on the\n"
           "                          root window; the screen-saver framework wakes and locks\n"
           "  --window-id=ID, --window-id ID\n"
           "                          run the saver in the X window ID (decimal or 0x hex)\n"
           "  --unlock=account|shared\n"
           "                          what ends a lock: the account's password (through PAM; the saver then\n"
           "                          always locks) or the shared password (default, or [korvane-bitmap6]\n"
           "                          Unlock in control.ini)\n"
           "  --ready-fd=N            write a newline to descriptor N and close it once the screen is\n"
           "                          covered and the input held (as does $XSS_SLEEP_LOCK_FD, closed)\n"
           "  --daemonize             return 0 once the screen is covered and the input held, locking on\n"
           "  --module-info           show the module definition and exit\n"
           "  --set-password, --set-password=off\n"
           "                          set the password (asked twice on the terminal, or one line from a\n"
           "                          pipe; the old one first when one is set) and turn protection on;\n"
           "                          =off turns protection off\n"
           "  --help                  show this text and exit\n"
           "  --version               show the version and exit\n"
           "  --                      every word after this one belongs to the command line\n"
           "\n"
           "Settings: control.ini in --profile-dir, else in $KORVANE_PROFILE_DIR, else in\n"
           "$XDG_CONFIG_HOME/korvane, else in ~/.config/korvane (each user has their own).\n"
           "Exit status: 0 the saver ran; 1 after the configure dialog, or no display, screen or lock to be\n"
           "had; 2 a bad option, value or file. More in the man page korvane-bitmap6(6) and the\n"
           "manual, " KORVANE_DOC_DIR "/manual.md.\n";
}

// Comes straight from the table, in its order and with the rows that have no handler, so a new
// option shows up here by itself.
std::vector<std::string> OptionNames() {
    std::vector<std::string> names;
    for (const OptionRow& row : kOptions) names.emplace_back(row.name);
    return names;
}

bool IsSaverCommandLine(const std::string& commandLine) {
    return SelectLaunchMode(commandLine.c_str()) == LaunchMode::Saver;
}

namespace {

// Whether a compositor listens on the socket libwayland would connect to: an absolute
// $WAYLAND_DISPLAY, else one in $XDG_RUNTIME_DIR. A handed-over $WAYLAND_SOCKET counts as one.
bool CompositorAnswers(const std::string& name, const char* runtime) {
    if (const char* handed = std::getenv("WAYLAND_SOCKET"); handed && *handed) return true;
    std::string path = name;
    if (path.empty() || path[0] != '/') {
        if (!runtime || !*runtime) return false;
        path = std::string(runtime) + "/" + name;
    }
    sockaddr_un address{};
    // sun_path has to hold the terminating null as well, hence >=; the copy of size() + 1 bytes
    // below depends on it.
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return true;  // cannot tell: let the back end try and say what fails
    // On a non-blocking Unix socket EAGAIN means the listener's queue is full, so something does
    // listen. A stale socket file refuses the connection and counts as no answer. errno is read
    // before close, which could change it.
    bool answers = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 || errno == EAGAIN;
    close(fd);
    return answers;
}

}  // namespace

// The fields are increasingly strict: available looks only at the environment and for a wayland-0
// entry, preferred adds the X session test, and reachable tries a connection. A set
// $WAYLAND_DISPLAY makes Wayland available even if nothing listens there, a case ParseOptions
// handles.
WaylandSeen WaylandFromEnvironment() {
    WaylandSeen seen;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    seen.available = (name && *name) ||
                     (runtime && *runtime && stat((std::string(runtime) + "/wayland-0").c_str(), &st) == 0);
    const char* display = std::getenv("DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    // Both are needed: a session type of x11 without $DISPLAY leaves Wayland preferred, as there
    // is no X display to turn to.
    const bool displayForced = display && *display && session && std::strcmp(session, "x11") == 0;
    seen.preferred = seen.available && !displayForced;
    seen.name = name && *name ? name : "wayland-0";
    seen.reachable = seen.available && CompositorAnswers(seen.name, runtime);
    return seen;
}

// Works in two stages. The loop lets handlers check values one at a time; options are compared
// with each other only afterwards, since they may come in any order. Back end and framework mode
// have to be settled before the remaining checks, which read o.backend and o.commandLine. The
// first error ends the parse.
ParseOutcome ParseOptions(const std::vector<std::string>& args, bool haveDisplay, const char* frameworkWindowVar,
                          WaylandSeen wayland) {
    ParseOutcome r;
    Options& o = r.options;
    const Environment here{haveDisplay, wayland.available, wayland.preferred};
    o.backend = DefaultBackend(here).kind;
    bool backendGiven = false;
    std::vector<std::string_view> words;
    bool optionsEnded = false;
    for (size_t at = 0; at < args.size(); ++at) {
        std::string_view a = args[at];
        // Only words longer than "--" that begin with it are options; "/s" and "-x" go to the
        // command line. The first bare "--" is swallowed, a second one is kept as a word.
        if (optionsEnded || a.size() <= 2 || a.substr(0, 2) != "--") {
            if (a == "--" && !optionsEnded) optionsEnded = true;
            else words.push_back(a);
            continue;
        }
        // For "--size=800x600" eq is 6, which gives the name "size" and the value "800x600". eq
        // also tells whether a value was given at all, so "--root=" is refused although its value
        // is empty.
        size_t eq = a.find('=');
        std::string_view name = a.substr(2, eq == std::string_view::npos ? std::string_view::npos : eq - 2);
        const OptionRow* row = Find(name);
        if (!row) return Fail(Fill(Tr("unknown option {1}"), {a.substr(0, eq)}), true);
        std::string_view value = eq == std::string_view::npos ? std::string_view() : a.substr(eq + 1);
        // The next word is taken whatever it looks like, so "--window-id --root" ends as a bad
        // window id. Setting eq to 0 marks the value as given; no real '=' can stand there, as the
        // word starts with dashes.
        if (row->valueMayFollow && eq == std::string_view::npos && at + 1 < args.size()) {
            value = args[++at];
            eq = 0;
        }
        if (row->takesValue && eq == std::string_view::npos && !row->valueOptional)
            return Fail(Fill(Tr("option --{1} needs a value (--{1}=...)"), {name}));
        if (!row->takesValue && eq != std::string_view::npos)
            return Fail(Fill(Tr("option --{1} takes no value"), {name}));
        // Ends the parse on the spot: a bad option earlier on the line has already won, and later
        // words are not looked at.
        if (!row->handler) {
            r.exitCode = 0;
            r.out = AnswerFor(name);
            return r;
        }
        if (std::string e = row->handler(o, value); !e.empty()) return Fail(std::string("--").append(name).append(": ").append(e));
        // Remembers an explicit choice even if it equals the default; the X11 fallback, the
        // framework's variable and the missing-display test all give way to it.
        backendGiven = backendGiven || name == "backend";
    }
    for (size_t i = 0; i < words.size(); ++i) {
        if (i) o.commandLine += ' ';
        o.commandLine += words[i];
    }
    // The password is set without a display, a back end or a run.
    if (o.passwordChange != PasswordChange::None) {
        if (!o.commandLine.empty()) return Fail(Fill(Tr("--set-password goes without a command line ('{1}')"), {o.commandLine}));
        // run is true here too, so the caller has to look at passwordChange to see that no saver
        // run is wanted.
        r.run = true;
        return r;
    }
    // A named compositor that does not answer, beside a display: the session's X server, said once.
    if (!backendGiven && o.backend == BackendKind::Wayland && !wayland.reachable && haveDisplay) {
        // backendGiven stays false, so the framework's variable can still count below. Without a
        // display the choice remains Wayland.
        o.backend = BackendKind::X11;
        r.err = std::string(kProgramName) + ": " +
                Fill(Tr("no Wayland compositor answers at '{1}'; using the X display"), {wayland.name}) + "\n";
    }
    if (std::string e = ResolveFramework(o, backendGiven, haveDisplay, frameworkWindowVar); !e.empty()) return Fail(e);
    // Headless is the default without a display only for a run that says how it ends; anything
    // else would be a saver or dialog nobody sees.
    if (!backendGiven && !haveDisplay && !wayland.available && !o.ticks && o.script.empty()) {
        ParseOutcome none = Fail(Tr("no display to run on: neither $DISPLAY nor $WAYLAND_DISPLAY is set "
                                    "(--backend=headless runs without one)"));
        // Keeps a missing display apart from a bad option, which exits with 2.
        none.exitCode = 1;
        return none;
    }
    const BackendRow& chosen = BackendOf(o.backend);
    if (const char* why = chosen.unavailable(here)) return Fail(std::string("--backend=") + chosen.name + ": " + why);
    // The account's password ends only a lock that the locker holds on a real display.
    if (o.unlock == Unlock::Account && IsSaverCommandLine(o.commandLine) &&
        (o.backend == BackendKind::Headless || o.framework || !o.record.empty()))
        return Fail(Tr("--unlock=account works only for a lock on a real display (not headless, --record or --root)"));
    if (o.backend != BackendKind::Headless && !o.script.empty())
        return Fail(Tr("--script works only with --backend=headless"));
    // On the virtual clock nothing else would end it: it would run for ever at full speed.
    if (o.backend == BackendKind::Headless && IsSaverCommandLine(o.commandLine) && !o.ticks && o.script.empty())
        return Fail(Tr("a headless saver run needs an end: add --ticks=N or --script=FILE"));
    // Nothing would ever press a button: the dialog closes at once, which says nothing by itself.
    if (o.backend == BackendKind::Headless && !IsSaverCommandLine(o.commandLine) && o.script.empty())
        r.err += std::string(kProgramName) + ": " +
                 Tr("a headless configure dialog gets no input without --script=FILE and closes at once (exit 1);"
                    " a headless saver run is /s with --ticks=N or --script=FILE") +
                 "\n";
    // err may hold a notice although run is true, such as the X11 fallback or the headless
    // dialog's hint; neither stops the run.
    r.run = true;
    return r;
}

}  // namespace app
