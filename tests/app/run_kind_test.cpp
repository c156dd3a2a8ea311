// The kind of run as a table of the facts it is decided from; the claim of the display with it.
#include "app/run_kind.h"

#include <gtest/gtest.h>

namespace {

using app::RunFacts;
using app::RunKind;

// Facts by letter, so that each row reads as one line: s saver, d real display, f framework,
// r recording, l under a locker, a another instance, u settings unreadable, p protected.
RunFacts Facts(const char* letters) {
    RunFacts f;
    for (const char* c = letters; *c; ++c) switch (*c) {
            case 's': f.saverMode = true; break;
            case 'd': f.realDisplay = true; break;
            case 'f': f.framework = true; break;
            case 'r': f.recording = true; break;
            case 'l': f.underLocker = true; break;
            case 'a': f.anotherInstance = true; break;
            case 'u': f.settingsRead = false; break;
            case 'p': f.protectedOn = true; break;
            default: ADD_FAILURE() << "no fact " << *c;
        }
    return f;
}

TEST(RunKindTest, EachCombinationOfFactsHasOneKind) {
    const struct {
        const char* facts;
        RunKind kind;
        bool claims;
    } cases[] = {
        // Anything but the saver shows windows, on any back end, protected or not.
        {"", RunKind::Windows, false},
        {"d", RunKind::Windows, false},
        {"dp", RunKind::Windows, false},
        {"dr", RunKind::Windows, false},
        {"du", RunKind::Windows, false},
        // The saver in a framework's window leaves waking and locking to the framework.
        {"sdf", RunKind::Framework, false},
        {"sdfp", RunKind::Framework, false},
        {"sdfr", RunKind::Framework, false},
        {"sf", RunKind::Framework, false},
        // The headless back end covers no one's screen, whatever the settings say.
        {"s", RunKind::Headless, false},
        {"sp", RunKind::Headless, false},
        {"sr", RunKind::Headless, false},
        {"srp", RunKind::Headless, false},
        {"su", RunKind::Headless, false},
        // The saver on a real display is the locker's, protected or not.
        {"sd", RunKind::Lock, true},
        {"sdp", RunKind::Lock, true},
        {"sdu", RunKind::Lock, true},
        // Unless another saver of ours covers the display already.
        {"sda", RunKind::SecondSaver, true},
        {"sdap", RunKind::SecondSaver, true},
        // A recording is a tool unless it must lock: protected, or settings that cannot tell.
        {"sdr", RunKind::Recording, false},
        {"sdrp", RunKind::Lock, false},
        {"sdru", RunKind::Lock, false},
        // Under a locker only the saver on a real display runs, recording or not.
        {"sdl", RunKind::SaverProcess, false},
        {"sdlr", RunKind::SaverProcess, false},
        {"sdlp", RunKind::SaverProcess, false},
        {"l", RunKind::NotForALocker, false},
        {"dl", RunKind::NotForALocker, false},
        {"sl", RunKind::NotForALocker, false},
        {"sdfl", RunKind::NotForALocker, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.facts);
        const RunFacts f = Facts(c.facts);
        EXPECT_EQ(app::KindOfRun(f), c.kind);
        EXPECT_EQ(app::ClaimsDisplay(f), c.claims);
    }
}

}  // namespace
