// The built-in desktop picture for runs without a real desktop: colourful and detailed enough
// that every intro transition and the scanning band show visibly, drawn at any size.
#pragma once

#include "platform/backend/backend.h"

namespace win::backend {

// Fills the whole surface with the picture, scaled to its size. Always the same picture for the
// same size.
void DrawTestPicture(const Surface& surface);

}  // namespace win::backend
