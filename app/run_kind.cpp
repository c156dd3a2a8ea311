#include "app/run_kind.h"

namespace app {

bool ClaimsDisplay(const RunFacts& f) {
    return f.saverMode && f.realDisplay && !f.framework && !f.underLocker && !f.recording;
}

RunKind KindOfRun(const RunFacts& f) {
    if (f.underLocker) {
        const bool saverOnDisplay = f.saverMode && f.realDisplay && !f.framework;
        return saverOnDisplay ? RunKind::SaverProcess : RunKind::NotForALocker;
    }
    if (!f.saverMode) return RunKind::Windows;
    if (f.framework) return RunKind::Framework;
    if (!f.realDisplay) return RunKind::Headless;
    if (f.anotherInstance) return RunKind::SecondSaver;
    // A recording is a tool, not a lock, unless it must lock: with protection on, or when the
    // settings cannot tell, it is the locker's like any other saver on the display.
    if (f.recording && f.settingsRead && !f.protectedOn) return RunKind::Recording;
    return RunKind::Lock;
}

}  // namespace app
