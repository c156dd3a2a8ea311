/*
 * Keeps the table of back ends and picks a row from it by name, by kind or by what the machine
 * offers. A row pairs its checks with an opener, which turns the command line's options and the
 * inputs read beforehand into that back end's own settings. The caller first gets a row, then
 * calls its open function. Row order decides the default, and the last row is the fallback of the
 * lookups that return a reference.
 */
#include "app/backends.h"

#include "platform/api.h"
#include "platform/backend/wayland/wayland.h"
#include "platform/backend/x11/x11.h"
#include "platform/gdi/icon_argb.h"
#include "platform/messages.h"
#include "platform/port.h"
#include "module/module.h"

namespace app {

namespace {

using win::backend::Backend;

const char* X11Unavailable(const Environment& here) {
    return here.haveDisplay ? nullptr : win::Tr("no display to open ($DISPLAY is not set)");
}

std::unique_ptr<Backend> OpenX11(const Options& options, BackendInputs inputs, std::string& error) {
    win::backend::X11Options x;
    x.programName = kProgramName;
    // The icon's template is in the resource table, which the start-up code installed.
    if (const win::port::IconTemplate* icon = win::port::FindIcon(resources::kIconId))
        x.icon = win::backend::IconArgb(icon->rows);
    x.desktop = std::move(inputs.desktop);
    if (options.framework) x.embedIn = options.frameworkWindow;
    return win::backend::OpenX11(std::move(x), error);
}

// Having no condition lets this back end stand as the last resort at the end of the table.
const char* HeadlessUnavailable(const Environment&) { return nullptr; }

std::unique_ptr<Backend> OpenHeadless(const Options& options, BackendInputs inputs, std::string&) {
    using win::backend::HeadlessBackend;
    std::unique_ptr<HeadlessBackend> backend;
    if (!inputs.desktop) {
        backend = std::make_unique<HeadlessBackend>(options.width, options.height);
    } else {
        // Without --size the screen takes the picture's size.
        int w = options.sizeGiven ? options.width : inputs.desktop->width;
        int h = options.sizeGiven ? options.height : inputs.desktop->height;
        backend = std::make_unique<HeadlessBackend>(w, h, *inputs.desktop);
    }
    // Not moved into the back end, because ScriptEnd below reads the script again.
    backend->Add(inputs.script);
    // A saver ends after its tick count, else once its script is used up (options.cpp refuses a
    // saver with neither).
    if (IsSaverCommandLine(options.commandLine) && !options.ticks && !options.script.empty())
        backend->EndAt(win::backend::ScriptEnd(inputs.script));
    return backend;
}

const char* WaylandUnavailable(const Environment& here) {
    return here.waylandAvailable ? nullptr : win::Tr("no compositor to connect to ($WAYLAND_DISPLAY is not set)");
}

bool WaylandPreferred(const Environment& here) { return here.waylandPreferred; }

std::unique_ptr<Backend> OpenWayland(const Options& options, BackendInputs inputs, std::string& error) {
    win::backend::WaylandOptions w;
    w.programName = kProgramName;
    w.saverMode = IsSaverCommandLine(options.commandLine);
    // inputs.lock counts only together with a saver command line.
    w.lock = w.saverMode && inputs.lock;
    w.desktop = std::move(inputs.desktop);
    return win::backend::OpenWayland(std::move(w), error);
}

// DefaultBackend takes the first fitting row, so the order is the priority. Headless must stay
// last, since the fallbacks return the last row. Rows that leave out the fifth member get a null
// `preferred`.
constexpr BackendRow kBackends[] = {
    {BackendKind::Wayland, "wayland", WaylandUnavailable, OpenWayland, WaylandPreferred},
    {BackendKind::X11, "x11", X11Unavailable, OpenX11},
    {BackendKind::Headless, "headless", HeadlessUnavailable, OpenHeadless},
};

}  // namespace

std::span<const BackendRow> Backends() { return kBackends; }

// The match is exact, case included; an unknown name gives nullptr.
const BackendRow* FindBackend(std::string_view name) {
    for (const BackendRow& row : kBackends)
        if (name == row.name) return &row;
    return nullptr;
}

const BackendRow& BackendOf(BackendKind kind) {
    for (const BackendRow& row : kBackends)
        if (row.kind == kind) return row;
    return kBackends[std::size(kBackends) - 1];
}

// With a compositor and a display but waylandPreferred false, the Wayland row is passed over and
// X11 is returned; with neither, headless is.
const BackendRow& DefaultBackend(const Environment& here) {
    for (const BackendRow& row : kBackends)
        if (!row.unavailable(here) && (!row.preferred || row.preferred(here))) return row;
    return kBackends[std::size(kBackends) - 1];
}

std::string BackendNames() {
    std::string out;
    for (size_t i = 0; i < std::size(kBackends); ++i) {
        // Only the last name is joined with "or": the three rows give "wayland, x11 or headless".
        if (i) out += i + 1 == std::size(kBackends) ? " or " : ", ";
        out += kBackends[i].name;
    }
    return out;
}

}  // namespace app
