#include "platform/backend/x11/x11.h"

namespace win::backend {

std::unique_ptr<Backend> OpenX11(const X11Options& options, std::string& error) {
    (void)options;
    error = "the X11 back end is not ready yet";
    return nullptr;
}

}  // namespace win::backend
