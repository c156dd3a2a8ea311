#include "platform/gdi/objects.h"

#include <algorithm>
#include <new>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/gdi/port.h"
#include "platform/gdi/row_sources.h"
#include "platform/state.h"

namespace win::gdi {

namespace {

constexpr size_t kMaxObjects = 0x8000 - kFirstObjectHandle;
constexpr size_t kRotation = 1024;  // slots made before freed ones are reused; reserved at once
// Bitmaps above this many pixels are refused rather than risking an allocation that cannot be
// met (four times the pixels of a 7680 x 4320 screen).
constexpr int64_t kMaxBitmapPixels = int64_t{7680} * 4320 * 4;

// A run's objects (platform/state.h): the stock ones are made again on first use in each run.
struct ObjectTable {
    std::vector<Object> objects;
    size_t cursor = 0;  // where the search for a free slot starts: freed handles are reused last
    bool stockMade = false;
    HGDIOBJ stock[SYSTEM_FONT + 1] = {};
    HBITMAP defaultBitmap = 0;
};

ObjectTable& Table() { return platform_state::Get<ObjectTable>(); }

struct BitmapFailure {
    bool fails = false;
};
bool BitmapsFail() { return platform_state::Setting<BitmapFailure>().fails; }

HGDIOBJ HandleOf(size_t index) { return static_cast<HGDIOBJ>(index + kFirstObjectHandle); }

// Slots are taken in turn, so that a deleted handle comes back only after many others: a stale
// handle then names nothing rather than somebody else's object.
Object* NewRaw(Kind kind, HGDIOBJ& handle) {
    ObjectTable& t = Table();
    std::vector<Object>& objects = t.objects;
    auto take = [&](size_t i) {
        t.cursor = i + 1;
        objects[i] = Object{};
        objects[i].kind = kind;
        handle = HandleOf(i);
        return &objects[i];
    };
    const size_t n = objects.size();
    for (size_t i = t.cursor; i < n; ++i)
        if (objects[i].kind == Kind::Free) return take(i);
    if (n >= kRotation) {
        for (size_t i = 0; i < std::min(t.cursor, n); ++i)
            if (objects[i].kind == Kind::Free) return take(i);
    }
    if (n >= kMaxObjects) return nullptr;
    objects.emplace_back();
    return take(n);
}

HGDIOBJ MakeStock(Kind kind, UINT brushStyle, int16_t penStyle, COLORREF color) {
    HGDIOBJ h = 0;
    Object* o = NewRaw(kind, h);
    o->stock = true;
    o->brushStyle = brushStyle;
    o->penStyle = penStyle;
    o->color = color;
    return h;
}

bool AllocateBitmap(Object& o, int width, int height) {
    // Rows start on cache lines (16 pixels): a blit between a bitmap and a screen of a usual
    // width (whose rows do too) then copies whole lines on both sides.
    constexpr int kLine = 16;
    const int stride = (width + kLine - 1) / kLine * kLine;
    const size_t count = static_cast<size_t>(stride) * static_cast<size_t>(height);
    row_sources::BitmapsChanged();  // the memory may be a freed bitmap's
    o.pixels = backend::PixelMemory(count);  // black
    if (!o.pixels.data()) return false;
    o.surface = {width, height, stride, o.pixels.data()};
    return true;
}

}  // namespace

void EnsureStockObjects() {
    ObjectTable& t = Table();
    if (t.stockMade) return;
    t.stockMade = true;
    t.objects.reserve(kRotation);
    HGDIOBJ* stock = t.stock;
    stock[WHITE_BRUSH] = MakeStock(Kind::Brush, BS_SOLID, PS_SOLID, RGB(255, 255, 255));
    stock[LTGRAY_BRUSH] = MakeStock(Kind::Brush, BS_SOLID, PS_SOLID, RGB(192, 192, 192));
    stock[GRAY_BRUSH] = MakeStock(Kind::Brush, BS_SOLID, PS_SOLID, RGB(128, 128, 128));
    stock[DKGRAY_BRUSH] = MakeStock(Kind::Brush, BS_SOLID, PS_SOLID, RGB(64, 64, 64));
    stock[BLACK_BRUSH] = MakeStock(Kind::Brush, BS_SOLID, PS_SOLID, RGB(0, 0, 0));
    stock[NULL_BRUSH] = MakeStock(Kind::Brush, BS_NULL, PS_SOLID, RGB(0, 0, 0));
    stock[WHITE_PEN] = MakeStock(Kind::Pen, BS_SOLID, PS_SOLID, RGB(255, 255, 255));
    stock[BLACK_PEN] = MakeStock(Kind::Pen, BS_SOLID, PS_SOLID, RGB(0, 0, 0));
    stock[NULL_PEN] = MakeStock(Kind::Pen, BS_SOLID, PS_NULL, RGB(0, 0, 0));
    HGDIOBJ h = 0;
    Object* bitmap = NewRaw(Kind::Bitmap, h);
    bitmap->stock = true;
    AllocateBitmap(*bitmap, 1, 1);
    t.defaultBitmap = h;
    stock[SYSTEM_FONT] = MakeStockFont();
}

Object* FindObject(HGDIOBJ handle) {
    EnsureStockObjects();
    if (handle < kFirstObjectHandle) return nullptr;
    const size_t i = handle - kFirstObjectHandle;
    std::vector<Object>& objects = Table().objects;
    if (i >= objects.size() || objects[i].kind == Kind::Free) return nullptr;
    return &objects[i];
}

Object* FindObject(HGDIOBJ handle, Kind kind) {
    Object* o = FindObject(handle);
    return o && o->kind == kind ? o : nullptr;
}

Object* NewObject(Kind kind, HGDIOBJ& handle) {
    EnsureStockObjects();
    return NewRaw(kind, handle);
}

HBITMAP DefaultBitmap() {
    EnsureStockObjects();
    return Table().defaultBitmap;
}

}  // namespace win::gdi

namespace win {

using gdi::Kind;
using gdi::Object;

HGDIOBJ GetStockObject(int16_t index) {
    gdi::EnsureStockObjects();
    if (index < 0 || index > SYSTEM_FONT) return 0;
    return gdi::Table().stock[index];
}

HPEN CreatePen(int16_t style, int16_t width, COLORREF color) {
    (void)width;  // every pen is drawn one pixel wide
    if (style != PS_SOLID && style != PS_NULL) style = PS_SOLID;
    HGDIOBJ h = 0;
    Object* o = gdi::NewObject(Kind::Pen, h);
    if (!o) return 0;
    o->penStyle = style;
    o->color = color & 0x00FFFFFF;
    return h;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* logBrush) {
    if (!logBrush) return 0;
    HGDIOBJ h = 0;
    Object* o = gdi::NewObject(Kind::Brush, h);
    if (!o) return 0;
    o->brushStyle = logBrush->lbStyle == BS_NULL ? BS_NULL : BS_SOLID;  // hatches paint solid
    o->color = logBrush->lbColor & 0x00FFFFFF;
    return h;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    LOGBRUSH lb;
    lb.lbStyle = BS_SOLID;
    lb.lbColor = color;
    return CreateBrushIndirect(&lb);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int16_t width, int16_t height) {
    (void)hdc;  // every surface has the screen's format
    if (gdi::BitmapsFail() || width <= 0 || height <= 0) return 0;
    if (int64_t{width} * height > gdi::kMaxBitmapPixels) return 0;
    HGDIOBJ h = 0;
    Object* o = gdi::NewObject(Kind::Bitmap, h);
    if (!o) return 0;
    if (!gdi::AllocateBitmap(*o, width, height)) {
        *o = Object{};
        return 0;
    }
    return h;
}

BOOL DeleteObject(HGDIOBJ object) {
    Object* o = gdi::FindObject(object);
    if (!o || o->kind == Kind::Icon) return FALSE;
    if (o->stock) return TRUE;
    if (o->selections > 0) return FALSE;
    if (o->kind == Kind::Bitmap) gdi::row_sources::BitmapsChanged();
    *o = Object{};
    return TRUE;
}

namespace port {
void SetCreateBitmapFails(bool fails) { platform_state::Setting<gdi::BitmapFailure>().fails = fails; }
}  // namespace port

}  // namespace win
