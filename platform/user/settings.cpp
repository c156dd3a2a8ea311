// What the start-up code and the tests set in the windows layer through port.h: the observers of
// the loop and the failures to force. They outlive a run, as the start-up sets them once: they are
// settings (platform/state.h), which port::ResetSettings renews.
#include <functional>

#include "platform/state.h"
#include "platform/user.h"
#include "platform/user/port.h"
#include "platform/user/wm.h"

namespace win {

namespace {

struct Settings {
    std::function<void(const MSG&)> afterDispatch;
    std::function<void()> terminate;
    bool procInstances = true;
    bool registerMessageFails = false;
};

Settings& S() { return platform_state::Setting<Settings>(); }

}  // namespace

namespace wm {

void AfterDispatch(const MSG& msg) {
    if (S().afterDispatch) S().afterDispatch(msg);
}

void Terminate() {
    if (S().terminate) S().terminate();
    else PostQuitMessage(0);
}

bool RegisterWindowMessageFails() { return S().registerMessageFails; }
bool ProcInstancesAvailable() { return S().procInstances; }

}  // namespace wm

namespace port {

void SetAfterDispatch(std::function<void(const MSG&)> observer) { S().afterDispatch = std::move(observer); }

void SetTerminateHandler(std::function<void()> handler) { S().terminate = std::move(handler); }

void SetProcInstancesAvailable(bool available) { S().procInstances = available; }

void SetRegisterWindowMessageFails(bool fails) { S().registerMessageFails = fails; }

}  // namespace port

}  // namespace win
