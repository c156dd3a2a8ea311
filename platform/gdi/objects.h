// The table of drawing objects: pens, brushes, bitmaps, fonts and icons share one handle space.
#pragma once

#include <memory>

#include "platform/backend/backend.h"
#include "platform/gdi.h"
#include "platform/gdi/pixel_memory.h"

namespace win::gdi {

struct FontFace;   // font.h
struct IconImage;  // icons.cpp

enum class Kind : uint8_t { Free, Pen, Brush, Bitmap, Font, Icon };

struct Object {
    Kind kind = Kind::Free;
    bool stock = false;
    int selections = 0;  // contexts that have it selected; a selected object is not deleted

    // Pens and brushes.
    int16_t penStyle = PS_SOLID;
    UINT brushStyle = BS_SOLID;
    COLORREF color = 0;

    // Bitmaps: the pixels and a surface view over them.
    backend::PixelMemory pixels;
    backend::Surface surface;

    std::shared_ptr<FontFace> font;
    std::shared_ptr<const IconImage> icon;
};

// The object behind a handle, or null when the handle names nothing of that kind.
Object* FindObject(HGDIOBJ handle);
Object* FindObject(HGDIOBJ handle, Kind kind);

// A new object slot of the given kind; its handle in `handle`. Null when the table is full.
Object* NewObject(Kind kind, HGDIOBJ& handle);

// The 1 x 1 bitmap that every new memory context starts with.
HBITMAP DefaultBitmap();

// Object handles never fall below this, so that a small brush value can name a system colour.
constexpr HGDIOBJ kFirstObjectHandle = 0x0040;

}  // namespace win::gdi
