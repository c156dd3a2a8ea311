// Starting and stopping the platform on a back end, and the locker's word; the layers keep the
// rest of what port.h sets.
#include "platform/port.h"

#include <optional>

#include "platform/backend/backend.h"
#include "platform/gdi/internal.h"
#include "platform/run.h"
#include "platform/state.h"
#include "platform/user/internal.h"
#include "platform/user/wm.h"

namespace win {

namespace {

struct PortState {
    std::unique_ptr<backend::Backend> backend;
    std::optional<port::LockAuthority> lockAuthority;
};

PortState& P() {
    static PortState p;
    return p;
}

// Every record of the window manager in its first state: a fresh set, so that none is missed.
void ResetWindowManager() { platform_state::Renew(); }

}  // namespace

namespace port {

bool Start(std::unique_ptr<backend::Backend> backend, Show show, std::string& error) {
    if (Started()) Stop();
    if (!backend) return false;
    if (show == Show::Cover) {
        // The desktop is read before anything of ours is on the screen, and nothing covers it
        // that a key could not take away.
        backend->CaptureDesktop();
        if (!backend->Lock(error)) return false;
        if (!backend->Cover(error)) {
            backend->Unlock();
            return false;
        }
    }
    P().backend = std::move(backend);
    backend::Backend& b = *P().backend;
    run::Attach(&b);
    gdi_internal::AttachScreen(&b.Screen());
    ResetWindowManager();
    if (b.ShowsBareScreen()) wm::CopyDesktop();
    wm::InitWindows();
    wm::SetPointerPos(b.Pointer());
    user_internal::RegisterControlClasses();
    return true;
}

void Start(std::unique_ptr<backend::Backend> backend) {
    std::string error;
    Start(std::move(backend), Show::Windows, error);
}

void Stop() {
    if (!Started()) return;
    wm::DestroyAllWindows();
    backend::Backend& b = *P().backend;
    b.ShowPointer(true);
    b.Uncover();
    b.Unlock();
    ResetWindowManager();
    gdi_internal::ResetAll();
    gdi_internal::AttachScreen(nullptr);
    run::Attach(nullptr);
    P().backend.reset();
}

backend::Backend& CurrentBackend() { return run::Backend(); }

bool Started() { return run::Started(); }

void SetLockAuthority(std::optional<LockAuthority> authority) { P().lockAuthority = std::move(authority); }

}  // namespace port

int16_t LockerProtection() {
    const auto& a = P().lockAuthority;
    return a ? (a->protectedOn ? 1 : 0) : -1;
}

BOOL LockerAccepts(const char* typed) {
    const auto& a = P().lockAuthority;
    return a && a->accepts && typed && a->accepts(typed) ? TRUE : FALSE;
}

}  // namespace win
