// The platform's records for one run: port::Start makes a fresh set and port::Stop drops it. Each
// file of the platform keeps its record here instead of in a static of its own, so a new run
// starts with every record in its first state and none can be left out of a reset.
// The settings made through port.h (resources, names, failure injection, observers) are a second
// set of the same kind that survives Start and Stop; port::ResetSettings alone renews it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace win::platform_state {

class Records {
public:
    Records() = default;
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;
    ~Records();

    template <class T>
    T& Get() {
        const size_t id = IdOf<T>();
        if (id >= slots_.size()) slots_.resize(id + 1);
        Slot& slot = slots_[id];
        if (!slot.record) {
            slot.record = new T();
            slot.destroy = [](void* p) { delete static_cast<T*>(p); };
            made_.push_back(id);
        }
        return *static_cast<T*>(slot.record);
    }

private:
    struct Slot {
        void* record = nullptr;
        void (*destroy)(void*) = nullptr;
    };
    static size_t NextId();
    template <class T>
    static size_t IdOf() {
        static const size_t id = NextId();
        return id;
    }
    std::vector<Slot> slots_;
    std::vector<size_t> made_;  // in the order made; dropped newest first
};

Records& Current();
// Drops every record (newest first) and starts an empty set.
void Renew();

Records& CurrentSettings();
void RenewSettings();

// Count the sets made; an address is kept per type until its set changes.
inline uint64_t setNumber = 1;
inline uint64_t settingsNumber = 1;

// The object of type T in a set, made in its first state on first use. The look-up sits on every
// drawing call's path, so its result is kept for as long as the set is.
template <class T, Records& (*SetOf)(), const uint64_t* Number>
T& KeptIn() {
    static T* kept = nullptr;
    static uint64_t keptFrom = 0;
    if (keptFrom != *Number) {
        kept = &SetOf().template Get<T>();
        keptFrom = *Number;
    }
    return *kept;
}

// The record of type T in the current run.
template <class T>
T& Get() {
    return KeptIn<T, &Current, &setNumber>();
}

// The setting of type T, first as in a process that has set nothing.
template <class T>
T& Setting() {
    return KeptIn<T, &CurrentSettings, &settingsNumber>();
}

}  // namespace win::platform_state
