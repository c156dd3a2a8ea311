#include "platform/backend/x11/monitors.h"

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace win::backend::x11 {

namespace {

std::vector<Monitor> RandrMonitors(Display* display, Window root) {
    std::vector<Monitor> out;
    // Asked by name first: the extension's own query says on stderr when the server lacks it.
    int opcode = 0, event = 0, error = 0, major = 0, minor = 0;
    if (!XQueryExtension(display, "RANDR", &opcode, &event, &error) || !XRRQueryVersion(display, &major, &minor) ||
        major * 100 + minor < 105)
        return out;
    int count = 0;
    XRRMonitorInfo* list = XRRGetMonitors(display, root, True, &count);
    for (int i = 0; list && i < count; ++i)
        out.push_back(Monitor{list[i].x, list[i].y, list[i].width, list[i].height, list[i].primary != False});
    if (list) XRRFreeMonitors(list);
    return out;
}

std::vector<Monitor> XineramaMonitors(Display* display) {
    std::vector<Monitor> out;
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "XINERAMA", &opcode, &event, &error) || !XineramaIsActive(display)) return out;
    int count = 0;
    XineramaScreenInfo* list = XineramaQueryScreens(display, &count);
    for (int i = 0; list && i < count; ++i)
        out.push_back(Monitor{list[i].x_org, list[i].y_org, list[i].width, list[i].height, false});
    if (list) XFree(list);
    return out;
}

}  // namespace

std::vector<Monitor> ReadMonitors(Display* display, Window root) {
    std::vector<Monitor> monitors = RandrMonitors(display, root);
    return monitors.empty() ? XineramaMonitors(display) : monitors;
}

RECT DialogAreaAmong(const std::vector<Monitor>& monitors, POINT pointer, int width, int height) {
    auto area = [](const Monitor& m) { return static_cast<long long>(m.width) * m.height; };
    auto under = [&](const Monitor& m) {
        return pointer.x >= m.x && pointer.x < m.x + m.width && pointer.y >= m.y && pointer.y < m.y + m.height;
    };
    auto chosen = std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });
    // A monitor may span others (the output's own beside monitors set by hand): the smallest wins.
    if (chosen == monitors.end()) {
        for (auto m = monitors.begin(); m != monitors.end(); ++m)
            if (under(*m) && (chosen == monitors.end() || area(*m) < area(*chosen)))
                chosen = m;
    }
    if (chosen == monitors.end()) return RECT{};
    const int left = std::max(chosen->x, 0), top = std::max(chosen->y, 0);
    const int right = std::min(chosen->x + chosen->width, width), bottom = std::min(chosen->y + chosen->height, height);
    if (left >= right || top >= bottom) return RECT{};
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                static_cast<int16_t>(bottom)};
}

}  // namespace win::backend::x11
