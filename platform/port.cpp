// Starting and stopping the platform on a back end, and the settings the start-up code and the
// tests make through port.h.
#include "platform/port.h"

#include <optional>

#include "platform/backend/backend.h"
#include "platform/gdi/internal.h"
#include "platform/state.h"
#include "platform/user/internal.h"
#include "platform/user/wm.h"

namespace win {

namespace {

// The run itself: Start sets it and Stop drops it, around the records it renews.
std::unique_ptr<backend::Backend>& CurrentRun() {
    static std::unique_ptr<backend::Backend> backend;
    return backend;
}

struct PortSettings {
    std::function<void(const MSG&)> afterDispatch;
    std::function<void()> terminate;
    bool procInstances = true;
    bool registerMessageFails = false;
    std::optional<port::LockAuthority> lockAuthority;
};

PortSettings& P() { return platform_state::Setting<PortSettings>(); }

// Every record of the window manager in its first state: a fresh set, so that none is missed.
void ResetWindowManager() { platform_state::Renew(); }

}  // namespace

namespace wm {

void AfterDispatch(const MSG& msg) {
    if (P().afterDispatch) P().afterDispatch(msg);
}

void Terminate() {
    if (P().terminate) P().terminate();
    else PostQuitMessage(0);
}

bool RegisterWindowMessageFails() { return P().registerMessageFails; }
bool ProcInstancesAvailable() { return P().procInstances; }

}  // namespace wm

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
    CurrentRun() = std::move(backend);
    backend::Backend& b = *CurrentRun();
    // A fresh set of records first: the screen is attached in it.
    ResetWindowManager();
    gdi_internal::AttachScreen(&b.Screen());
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
    backend::Backend& b = *CurrentRun();
    b.ShowPointer(true);
    b.Uncover();
    b.Unlock();
    ResetWindowManager();  // the screen goes with the records
    CurrentRun().reset();
}

backend::Backend& CurrentBackend() { return *CurrentRun(); }

bool Started() { return CurrentRun() != nullptr; }

void SetAfterDispatch(std::function<void(const MSG&)> observer) { P().afterDispatch = std::move(observer); }

void SetTerminateHandler(std::function<void()> handler) { P().terminate = std::move(handler); }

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

namespace port {

void SetProcInstancesAvailable(bool available) { P().procInstances = available; }

void SetRegisterWindowMessageFails(bool fails) { P().registerMessageFails = fails; }

void ResetSettings() { platform_state::RenewSettings(); }

}  // namespace port

}  // namespace win
