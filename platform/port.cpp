// Temporary bodies so the tree links while the window manager is written.
#include "platform/port.h"

#include "platform/backend/backend.h"

namespace win::port {

namespace {
std::unique_ptr<backend::Backend> g_backend;
}

void Start(std::unique_ptr<backend::Backend> backend) { g_backend = std::move(backend); }
void Stop() { g_backend.reset(); }
backend::Backend& CurrentBackend() { return *g_backend; }
bool Started() { return g_backend != nullptr; }
void SetAfterDispatch(std::function<void(const MSG&)>) {}
void SetTerminateHandler(std::function<void()>) {}
void SetProcInstancesAvailable(bool) {}
void SetRegisterWindowMessageFails(bool) {}

}  // namespace win::port
