// Starting and stopping the platform on a back end, and the locker's word; the layers keep the
// rest of what port.h sets.
#include "platform/port.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/backend/backend.h"
#include "platform/gdi/internal.h"
#include "platform/run.h"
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

struct LockerWord {
    std::optional<port::LockAuthority> authority;
};

std::optional<port::LockAuthority>& Authority() { return platform_state::Setting<LockerWord>().authority; }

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
    CurrentRun() = std::move(backend);
    backend::Backend& b = *CurrentRun();
    run::Attach(&b);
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
    run::Attach(nullptr);
    CurrentRun().reset();
}

backend::Backend& CurrentBackend() { return run::Backend(); }

bool Started() { return run::Started(); }

void SetLockAuthority(std::optional<LockAuthority> authority) { Authority() = std::move(authority); }

void ResetSettings() { platform_state::RenewSettings(); }

}  // namespace port

int16_t LockerProtection() {
    const auto& a = Authority();
    return a ? (a->protectedOn ? 1 : 0) : -1;
}

BOOL LockerAccepts(const char* typed) {
    const auto& a = Authority();
    return a && a->accepts && typed && a->accepts(typed) ? TRUE : FALSE;
}

int16_t LockerMessage(char* buffer, int16_t size) {
    const auto& a = Authority();
    if (!buffer || size <= 0) return 0;
    const std::string said = a && a->message ? a->message() : std::string();
    const size_t n = std::min(said.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, said.data(), n);
    buffer[n] = '\0';
    return static_cast<int16_t>(n);
}

}  // namespace win
