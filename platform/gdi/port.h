// Drawing's part of port.h: failure injection for the callers' failure paths.
#pragma once

namespace win::port {

void SetCreateBitmapFails(bool fails);

}  // namespace win::port
