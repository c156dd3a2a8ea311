#include "platform/state.h"

namespace win::platform_state {

namespace {

// Never destroyed at exit: a record's destructor (a dialog's frees its font) must not run after
// the drawing layer's tables are gone. port::Stop drops the records a run made.
std::unique_ptr<Records>& Set() {
    static auto* set = new std::unique_ptr<Records>(std::make_unique<Records>());
    return *set;
}

std::unique_ptr<Records>& SettingsSet() {
    static auto* set = new std::unique_ptr<Records>(std::make_unique<Records>());
    return *set;
}

void RenewSet(std::unique_ptr<Records>& set, uint64_t& number) {
    // A destructor that looks another object up finds it in the new set, never a freed one.
    std::unique_ptr<Records> old = std::move(set);
    set = std::make_unique<Records>();
    ++number;
    old.reset();
}

}  // namespace

Records::~Records() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) slots_[*it].destroy(slots_[*it].record);
}

size_t Records::NextId() {
    static size_t next = 0;
    return next++;
}

Records& Current() { return *Set(); }

void Renew() { RenewSet(Set(), setNumber); }

Records& CurrentSettings() { return *SettingsSet(); }

void RenewSettings() { RenewSet(SettingsSet(), settingsNumber); }

}  // namespace win::platform_state
