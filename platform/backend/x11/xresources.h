// The X server's resource database text (XResourceManagerString) read for the one value the
// back end needs, kept free of Xlib so that tests can feed it any text.
#pragma once

namespace win::backend::x11 {

constexpr int kDefaultDpi = 96;
constexpr int kMinDpi = 32;
constexpr int kMaxDpi = 480;

// The dialog font's dots per inch: "Xft.dpi" rounded to a whole number, kDefaultDpi when the
// text is null, has no such line, or holds no number from kMinDpi to kMaxDpi.
int DpiFromResources(const char* resources);

}  // namespace win::backend::x11
