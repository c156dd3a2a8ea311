// Window frames: how much room a style's frame and caption take, painting them in the 16-bit
// look (a thick modal frame, a caption bar with the system-menu box at its left), hit testing.
#include <algorithm>
#include <string>

#include "platform/backend/backend.h"
#include "platform/gdi.h"
#include "platform/run.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/internal.h"

namespace win::user_internal {

namespace {

// Derives the frame width, caption height and system-menu box from a window's style bits and
// scales them to the screen's dpi. FrameOf is the one source of these sizes: NonClientInsets turns
// them into margins, PaintNonClient draws with them and NonClientHitTest compares points against
// them. A change to the sizes therefore reaches all three together, but the drawing and the hit
// test each work out the box's extent and must be kept in step.
int16_t Scale(int v) {
    const int dpi = run::Started() ? run::Backend().Dpi() : 96;
    return static_cast<int16_t>(v * (dpi > 0 ? dpi : 96) / 96);
}

struct Frame {
    int16_t frame = 0;    // width of the frame on each side
    int16_t caption = 0;  // height of the caption bar, its bottom line included
    bool sysMenu = false;
};

Frame FrameOf(DWORD style, DWORD exStyle) {
    Frame f;
    const bool child = (style & WS_CHILD) != 0;
    // DS_MODALFRAME shares its bit with control styles, so it counts for top-level windows only.
    const bool thick = (exStyle & WS_EX_DLGMODALFRAME) || (!child && (style & DS_MODALFRAME)) ||
                       (style & WS_CAPTION) == WS_DLGFRAME || (style & WS_THICKFRAME);
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the equality test above holds only for
    // WS_DLGFRAME without WS_BORDER. The thick frame grows with the dpi, 4 becoming 6 at 144 dpi,
    // while the thin border stays one pixel.
    if (thick) f.frame = Scale(4);
    else if (style & WS_BORDER) f.frame = 1;
    // Both bits must be set; WS_BORDER alone gives no caption. WS_SYSMENU has no effect without
    // one.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        f.caption = Scale(18);
        f.sysMenu = (style & WS_SYSMENU) != 0;
    }
    return f;
}

Frame FrameOf(HWND hwnd) {
    return FrameOf(static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)),
                   static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE)));
}

void PaintSysMenuBox(HDC hdc, const RECT& box) {
    using dialog_internal::FillSys;
    FillSys(hdc, box, COLOR_BTNFACE);
    // The box's last column is a dark line that separates it from the title.
    FillSys(hdc, RECT{static_cast<int16_t>(box.right - 1), box.top, box.right, box.bottom}, COLOR_WINDOWFRAME);
    const int16_t w = static_cast<int16_t>(box.right - box.left), h = static_cast<int16_t>(box.bottom - box.top);
    // With an 18 x 17 box at 96 dpi, the bar is 10 wide and 3 high, placed 3 from the left and 7
    // from the top. The 1 taken from w when centring leaves out the separator column.
    const int16_t bw = static_cast<int16_t>(w * 5 / 9), bh = static_cast<int16_t>(std::max(3, h / 5));
    RECT bar{static_cast<int16_t>(box.left + (w - 1 - bw) / 2), static_cast<int16_t>(box.top + (h - bh) / 2), 0, 0};
    bar.right = static_cast<int16_t>(bar.left + bw);
    bar.bottom = static_cast<int16_t>(bar.top + bh);
    RECT shadow = bar;
    OffsetRect(&shadow, 1, 1);
    // The shadow is drawn first, so the bar covers all of it but a strip at the right and bottom.
    FillSys(hdc, shadow, COLOR_BTNSHADOW);
    FillSys(hdc, bar, COLOR_BTNHIGHLIGHT);
    dialog_internal::FrameSys(hdc, bar, COLOR_WINDOWFRAME);
}

void PaintCaption(HWND hwnd, HDC hdc, const RECT& bar, bool sysMenu, bool active) {
    using dialog_internal::FillSys;
    FillSys(hdc, bar, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    // This line lies just below `bar`, in the one row of the caption height that PaintNonClient
    // leaves out of it.
    RECT line{bar.left, bar.bottom, bar.right, static_cast<int16_t>(bar.bottom + 1)};
    FillSys(hdc, line, COLOR_WINDOWFRAME);
    RECT textArea = bar;
    if (sysMenu) {
        // `bar` is one row shorter than the caption, so adding 1 makes the box as wide as the full
        // caption height, the same width that NonClientHitTest uses.
        const int16_t side = static_cast<int16_t>(bar.bottom - bar.top + 1);
        PaintSysMenuBox(hdc, RECT{bar.left, bar.top, static_cast<int16_t>(bar.left + side), bar.bottom});
        textArea.left = static_cast<int16_t>(bar.left + side);
    }
    // The extra character is room for the terminator; the resize then cuts the string to the
    // length actually copied.
    std::string title(static_cast<size_t>(GetWindowTextLength(hwnd)) + 1, '\0');
    title.resize(static_cast<size_t>(GetWindowText(hwnd, title.data(), static_cast<int16_t>(title.size()))));
    if (title.empty()) return;
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    // DT_NOPREFIX keeps an '&' in the title as it is instead of underlining the next letter.
    DrawText(hdc, title.c_str(), static_cast<int16_t>(title.size()), &textArea,
             DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(hdc, oldFont);
}

}  // namespace

RECT NonClientInsets(DWORD style, DWORD exStyle) {
    const Frame f = FrameOf(style, exStyle);
    // The four fields are margins, not corners. A thick frame with a caption at 96 dpi gives left
    // 4, top 22, right 4 and bottom 4.
    return RECT{f.frame, static_cast<int16_t>(f.frame + f.caption), f.frame, f.frame};
}

void PaintNonClient(HWND hwnd, bool active) {
    const Frame f = FrameOf(hwnd);
    if (f.frame == 0 && f.caption == 0) return;
    RECT wr;
    GetWindowRect(hwnd, &wr);
    const int16_t w = static_cast<int16_t>(wr.right - wr.left), h = static_cast<int16_t>(wr.bottom - wr.top);
    HDC hdc = GetWindowDC(hwnd);
    if (!hdc) return;
    using dialog_internal::FrameSys;
    // The window context has its origin at the window's top left corner, so all drawing here
    // starts from 0, 0 and not from screen coordinates.
    RECT outer{0, 0, w, h};
    if (f.frame > 0) FrameSys(hdc, outer, COLOR_WINDOWFRAME);
    // A frame of one or two pixels has no room for a band between two edges and keeps just the
    // outline.
    if (f.frame > 2) {
        // The thick frame: a coloured band between a dark outline and a dark inner edge.
        const int16_t band = active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION;
        // For a frame of 4, rings 1 and 2 form the band, and the inner edge lies 3 pixels in.
        for (int16_t i = 1; i < f.frame - 1; ++i) {
            RECT ring = outer;
            InflateRect(&ring, static_cast<int16_t>(-i), static_cast<int16_t>(-i));
            FrameSys(hdc, ring, band);
        }
        RECT inner = outer;
        InflateRect(&inner, static_cast<int16_t>(1 - f.frame), static_cast<int16_t>(1 - f.frame));
        FrameSys(hdc, inner, COLOR_WINDOWFRAME);
    }
    if (f.caption > 0) {
        RECT bar{f.frame, f.frame, static_cast<int16_t>(w - f.frame),
                 static_cast<int16_t>(f.frame + f.caption - 1)};
        PaintCaption(hwnd, hdc, bar, f.sysMenu, active);
    }
    ReleaseDC(hwnd, hdc);
}

// `pt` is in screen coordinates, like the window rectangle it is tested against.
int16_t NonClientHitTest(HWND hwnd, POINT pt) {
    RECT wr;
    GetWindowRect(hwnd, &wr);
    if (!PtInRect(&wr, pt)) return HTNOWHERE;
    const Frame f = FrameOf(hwnd);
    const int16_t x = static_cast<int16_t>(pt.x - wr.left), y = static_cast<int16_t>(pt.y - wr.top);
    const int16_t w = static_cast<int16_t>(wr.right - wr.left), h = static_cast<int16_t>(wr.bottom - wr.top);
    // The border is tested first, so the frame above and beside the caption counts as border,
    // corners included.
    if (x < f.frame || y < f.frame || x >= w - f.frame || y >= h - f.frame) return HTBORDER;
    if (y < f.frame + f.caption) {
        // At 96 dpi with a thick frame, the box takes x from 4 to 21; from 22 on it is caption.
        if (f.sysMenu && x < f.frame + f.caption) return HTSYSMENU;
        return HTCAPTION;
    }
    return HTCLIENT;
}

}  // namespace win::user_internal
