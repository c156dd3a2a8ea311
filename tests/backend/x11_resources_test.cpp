// The dialog font's resolution from the X server's resource text: only a plain Xft.dpi in range
// counts, everything else gives 96.
#include <gtest/gtest.h>

#include "platform/backend/x11/xresources.h"

namespace win::backend::x11 {
namespace {

TEST(XResourcesDpi, XftDpiIsReadRoundedAndKeptInRange) {
    const struct {
        const char* text;
        int dpi;
    } cases[] = {
        {nullptr, 96},
        {"", 96},
        {"Xft.dpi:\t120\n", 120},
        {"Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 192},
        {"Xft.dpi:144", 144},                 // no line end, no blank
        {"  Xft.dpi  :   144.4  \n", 144},
        {"Xft.dpi:\t95.5\n", 96},
        {"Xft.dpi:\t120.49\n", 120},
        {"Xft.dpi:\t32\n", 32},
        {"Xft.dpi:\t480\n", 480},
        {"Xft.dpi:\t31\n", 96},
        {"Xft.dpi:\t481\n", 96},
        {"Xft.dpi:\t0\n", 96},
        {"Xft.dpi:\t-120\n", 96},
        {"Xft.dpi:\t+120\n", 96},
        {"Xft.dpi:\t0x78\n", 96},
        {"Xft.dpi:\t1e2\n", 96},
        {"Xft.dpi:\tnan\n", 96},
        {"Xft.dpi:\t12.0.1\n", 96},
        {"Xft.dpi:\t\n", 96},
        {"Xft.dpi:\t99999999999999999999\n", 96},
        {"xft.dpi:\t120\n", 96},              // resource names are case sensitive
        {"Xft.dpiX:\t120\n", 96},
        {"*dpi:\t120\n", 96},
        {"Xft.dpi:\t120\nXft.dpi:\t144\n", 120},  // the first one, as the server keeps one
        {"garbage without colon\nXft.dpi:\t110\n", 110},
    };
    for (const auto& c : cases) EXPECT_EQ(DpiFromResources(c.text), c.dpi) << (c.text ? c.text : "(null)");
}

}  // namespace
}  // namespace win::backend::x11
