/*
 * Answers colour look-ups from a constant table built into the function, so a result depends on
 * the index alone and no set-up call is needed.
 */
#include "platform/gdi/system_colours.h"

#include <iterator>

namespace win::gdi {

COLORREF SystemColour(int16_t index) {
    // The position in the list is the index, so entries must keep their order: index 13 gives
    // RGB(0, 0, 128), and inserting a line would shift every colour after it.
    static constexpr COLORREF kColors[] = {
        RGB(192, 192, 192),  // COLOR_SCROLLBAR
        RGB(192, 192, 192),  // COLOR_BACKGROUND
        RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
        RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
        RGB(255, 255, 255),  // COLOR_MENU
        RGB(255, 255, 255),  // COLOR_WINDOW
        RGB(0, 0, 0),        // COLOR_WINDOWFRAME
        RGB(0, 0, 0),        // COLOR_MENUTEXT
        RGB(0, 0, 0),        // COLOR_WINDOWTEXT
        RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
        RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
        RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
        RGB(255, 255, 255),  // COLOR_APPWORKSPACE
        RGB(0, 0, 128),      // COLOR_HIGHLIGHT
        RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
        RGB(192, 192, 192),  // COLOR_BTNFACE
        RGB(128, 128, 128),  // COLOR_BTNSHADOW
        RGB(128, 128, 128),  // COLOR_GRAYTEXT
        RGB(0, 0, 0),        // COLOR_BTNTEXT
        RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    };
    // The sign is tested first because a negative index cast to size_t becomes huge; 21 entries
    // make 20 the last valid index. The 0 returned here equals black, so callers can't tell it
    // from a real entry such as index 8.
    if (index < 0 || static_cast<size_t>(index) >= std::size(kColors)) return 0;
    return kColors[index];
}

}  // namespace win::gdi
