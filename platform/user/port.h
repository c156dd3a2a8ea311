// The windows layer's part of port.h: the module's dialog templates and icons, what the loop
// tells the start-up code, and failure injection. The windows layer keeps them, so that it
// calls nothing in the code that starts the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/types.h"

namespace win::port {

// The module's dialog templates and icons: what DialogBox and LoadIcon read (see
// module/resources/).
struct DialogItem {
    const char* className;  // "BUTTON", "EDIT", "STATIC" or a registered class
    int16_t id;
    const char* text;  // Windows-1252 bytes
    DWORD style;       // WS_CHILD and WS_VISIBLE are added by the dialog manager
    int16_t x, y, cx, cy;  // dialog units
};
struct DialogTemplate {
    uint16_t id;
    DWORD style;
    int16_t x, y, cx, cy;  // dialog units
    const char* caption;
    int16_t pointSize;
    const char* faceName;
    const DialogItem* items;
    size_t count;
};
void SetDialogTemplates(const DialogTemplate* templates, size_t count);
const DialogTemplate* FindDialogTemplate(uint16_t id);

// A 32 x 32 icon: 32 rows of 32 characters, each a hex digit naming one of the 16 standard
// colours, or '.' for a transparent pixel.
struct IconTemplate {
    uint16_t id;
    const char* const* rows;
};
void SetIcons(const IconTemplate* icons, size_t count);
const IconTemplate* FindIcon(uint16_t id);

// Called after every dispatched message (recording frames, counting ticks).
void SetAfterDispatch(std::function<void(const MSG&)> observer);
// Called when the back end reports that the run must end (signal, lost input source).
void SetTerminateHandler(std::function<void()> handler);

// Failure injection for the callers' failure paths.
void SetProcInstancesAvailable(bool available);
void SetRegisterWindowMessageFails(bool fails);

}  // namespace win::port
