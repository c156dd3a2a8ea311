/*
 * Keeps a run's device contexts in a table of reusable slots and turns a handle into what a
 * drawing call needs: a surface, a clip, device coordinates and colours. A call passes its handle
 * to Resolve, maps its points with DeviceX and DeviceY, and reports what it drew through Touched,
 * which feeds the damage record for screen contexts only. Selecting an object raises its selection
 * count and releasing the context lowers it again, so each change of a selected handle has to be
 * paired with Select.
 */
#include "platform/gdi/dc.h"

#include <vector>

#include "platform/gdi/internal.h"
#include "platform/gdi/row_sources.h"
#include "platform/gdi/system_colours.h"
#include "platform/state.h"

namespace win::gdi {

namespace {

constexpr HDC kFirstDc = 0x8000;
// Handles run from 0x8000 to 0xFFFE, so the last one still fits in 16 bits.
constexpr size_t kMaxDcs = 0x7FFF;

struct DcTable {
    std::vector<Dc> dcs;  // a run's contexts, by handle
};

std::vector<Dc>& Dcs() { return platform_state::Get<DcTable>().dcs; }
std::vector<Rect> g_clipScratch;  // scratch: holds nothing between calls

void Select(HGDIOBJ h, int delta) {
    // A handle that finds no object is ignored, so callers need not check a slot first.
    if (Object* o = FindObject(h)) o->selections += delta;
}

// A fresh context's attributes: white brush, black pen, the system font.
void SetDefaults(Dc& dc) {
    // This overwrites the old handles without lowering their counts, so it belongs on a slot that
    // is new or has been through Release.
    dc.a = DcAttributes{};
    dc.a.pen = GetStockObject(BLACK_PEN);
    dc.a.brush = GetStockObject(WHITE_BRUSH);
    dc.a.font = GetStockObject(SYSTEM_FONT);
    Select(dc.a.pen, 1);
    Select(dc.a.brush, 1);
    Select(dc.a.font, 1);
}

// The lowest free slot: a drawing step that gets and releases its contexts reuses the same slots,
// and their clip storage, every time.
HDC NewDc(Dc*& out) {
    std::vector<Dc>& dcs = Dcs();
    size_t i = 0;
    while (i < dcs.size() && dcs[i].used) ++i;
    if (i == dcs.size()) {
        if (i >= kMaxDcs) return 0;
        // Growing the table may move every Dc, so a pointer from FindDc must not be kept across
        // the creation of a context.
        dcs.emplace_back();
    }
    out = &dcs[i];
    out->used = true;
    return static_cast<HDC>(kFirstDc + i);
}

// Leaves `clip` and `origin` as they were: the clip's storage is reused, and whoever takes the
// slot next must set both.
void Release(Dc& dc) {
    Select(dc.a.pen, -1);
    Select(dc.a.brush, -1);
    Select(dc.a.font, -1);
    Select(dc.a.bitmap, -1);
    dc.a = DcAttributes{};
    dc.used = false;
    dc.screen = false;
}

void ClipToBitmap(Dc& dc) {
    const Object* b = FindObject(dc.a.bitmap, Kind::Bitmap);
    // Without a bitmap the clip is empty.
    dc.clip.SetRect(b ? Rect{0, 0, b->surface.width, b->surface.height} : Rect{});
}

// v * num / den, rounded half away from zero as the system's MulDiv rounds.
int Scale(int v, int num, int den) {
    if (den == 0) return v;
    // The product is taken in 64 bits, since two ints can overflow 32, and the sign is moved to
    // `n` so that one rounding rule serves.
    int64_t n = int64_t{v} * num, d = den;
    if (d < 0) n = -n, d = -d;
    // 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 * 1 / 2 gives -3.
    return static_cast<int>(n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d));
}

}  // namespace

Dc* FindDc(HDC hdc) {
    if (hdc < kFirstDc) return nullptr;
    const size_t i = hdc - kFirstDc;
    std::vector<Dc>& dcs = Dcs();
    if (i >= dcs.size() || !dcs[i].used) return nullptr;
    return &dcs[i];
}

bool Resolve(HDC hdc, Target& t, bool readOnly) {
    Dc* dc = FindDc(hdc);
    if (!dc) return false;
    t.dc = dc;
    t.clip = &dc->clip;
    t.screen = dc->screen;
    if (dc->screen) {
        t.surface = gdi_internal::ScreenToDraw();
    } else {
        Object* b = FindObject(dc->a.bitmap, Kind::Bitmap);
        t.surface = b ? &b->surface : nullptr;
        // The screen needs no such call here, because AddDamage drops the row sources of the rows
        // it records.
        if (!readOnly) row_sources::BitmapsChanged();
    }
    return t.surface && t.surface->pixels;
}

int DeviceX(const Dc& dc, int x) {
    const DcAttributes& a = dc.a;
    // With a window extent of 200 and a viewport extent of 300, a point 50 from the window origin
    // lands 75 from the viewport origin. Other modes only shift.
    const int v = a.mapMode == MM_ANISOTROPIC ? Scale(x - a.windowOrg.x, a.viewportExt.x, a.windowExt.x)
                                              : x - a.windowOrg.x;
    return dc.origin.x + a.viewportOrg.x + v;
}

int DeviceY(const Dc& dc, int y) {
    const DcAttributes& a = dc.a;
    const int v = a.mapMode == MM_ANISOTROPIC ? Scale(y - a.windowOrg.y, a.viewportExt.y, a.windowExt.y)
                                              : y - a.windowOrg.y;
    return dc.origin.y + a.viewportOrg.y + v;
}

Rect DeviceRect(const Dc& dc, int l, int t, int r, int b) {
    return {DeviceX(dc, l), DeviceY(dc, t), DeviceX(dc, r), DeviceY(dc, b)};
}

void Touched(const Target& t, const Rect& r) {
    if (!t.screen) return;
    // Cuts to the clip's bounding box, not its exact shape, so the record may cover pixels that
    // were not drawn. Cutting comes before ToRECT, whose fields are narrower than int.
    const Rect c = Intersect(Intersect(r, t.clip->Bounds()), {0, 0, t.surface->width, t.surface->height});
    if (!c.Empty()) gdi_internal::AddDamage(ToRECT(c));
}

bool BrushPixel(HBRUSH brush, uint32_t& pixel) {
    // Handle 6, for example, means system colour 5. When the result is false, `pixel` is left
    // untouched.
    if (brush > 0 && brush < kFirstObjectHandle) {  // a system colour + 1
        pixel = ToPixel(SystemColour(static_cast<int16_t>(brush - 1)));
        return true;
    }
    const Object* o = FindObject(brush, Kind::Brush);
    if (!o || o->brushStyle == BS_NULL) return false;
    pixel = ToPixel(o->color);
    return true;
}

bool PenPixel(const Dc& dc, uint32_t& pixel) {
    const Object* o = FindObject(dc.a.pen, Kind::Pen);
    if (!o || o->penStyle == PS_NULL) return false;
    pixel = ToPixel(o->color);
    return true;
}

}  // namespace win::gdi

namespace win {

using gdi::Dc;
using gdi::Kind;
using gdi::Object;

HDC CreateCompatibleDC(HDC hdc) {
    (void)hdc;  // every context draws in the screen's format
    Dc* dc = nullptr;
    const HDC h = gdi::NewDc(dc);
    if (!h) return 0;
    dc->screen = false;
    // A reused slot may still hold a screen context's origin.
    dc->origin = POINT{};
    gdi::SetDefaults(*dc);
    // Has to follow SetDefaults, which clears the bitmap, and precede ClipToBitmap, which reads
    // it.
    dc->a.bitmap = gdi::DefaultBitmap();
    gdi::Select(dc->a.bitmap, 1);
    gdi::ClipToBitmap(*dc);
    return h;
}

BOOL DeleteDC(HDC hdc) {
    Dc* dc = gdi::FindDc(hdc);
    if (!dc || dc->screen) return FALSE;
    gdi::Release(*dc);
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    Dc* dc = gdi::FindDc(hdc);
    Object* o = gdi::FindObject(object);
    if (!dc || !o) return 0;
    HGDIOBJ* slot = nullptr;
    switch (o->kind) {
        case Kind::Pen: slot = &dc->a.pen; break;
        case Kind::Brush: slot = &dc->a.brush; break;
        case Kind::Font: slot = &dc->a.font; break;
        case Kind::Bitmap:
            // A bitmap lives in one memory context at a time; the default one is shared.
            if (dc->screen) return 0;
            // Selecting the bitmap this context already holds passes, and returns it below with
            // the counts unchanged.
            if (dc->a.bitmap != object && o->selections > 0 && !o->stock) return 0;
            slot = &dc->a.bitmap;
            break;
        default: return 0;
    }
    const HGDIOBJ previous = *slot;
    if (previous == object) return previous;
    gdi::Select(previous, -1);
    gdi::Select(object, 1);
    *slot = object;
    // Runs after the slot is written, since the clip is taken from the bitmap now selected.
    if (o->kind == Kind::Bitmap) gdi::ClipToBitmap(*dc);
    return previous;
}

}  // namespace win

namespace win::gdi_internal {

HDC CreateScreenDC(POINT origin, const std::vector<RECT>& clip) {
    gdi::Dc* dc = nullptr;
    const HDC h = gdi::NewDc(dc);
    if (!h) return 0;
    dc->screen = true;
    dc->origin = origin;
    gdi::SetDefaults(*dc);
    gdi::g_clipScratch.clear();
    // The rectangles are already in device coordinates: `origin` is not added to them.
    for (const RECT& r : clip) gdi::g_clipScratch.push_back(gdi::FromRECT(r));
    const backend::Surface* s = Screen();
    const gdi::Rect bound = s ? gdi::Rect{0, 0, s->width, s->height} : gdi::Rect{};
    dc->clip.SetUnion(gdi::g_clipScratch.data(), gdi::g_clipScratch.size(), bound);
    return h;
}

void DeleteScreenDC(HDC hdc) {
    gdi::Dc* dc = gdi::FindDc(hdc);
    // Memory contexts are left alone here, as DeleteDC refuses screen ones.
    if (dc && dc->screen) gdi::Release(*dc);
}

}  // namespace win::gdi_internal
