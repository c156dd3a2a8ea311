// What a signal (or a scripted `terminate`) does to the run: the saver closes as a wake without
// password would; the configure dialog and any dialog above it are cancelled, writing nothing.
#pragma once

#include "platform/api.h"

namespace app {

// The topmost visible, enabled top-level dialog (the one the user would be typing into), or 0.
win::HWND ActiveDialog();

// Posts WM_COMMAND IDCANCEL to every visible top-level dialog, topmost first, so that each modal
// loop takes its own cancel as the loop above it ends. With no dialog at all the quit message
// ends whatever loop runs.
void CancelDialogs();

// The terminate handler: in `saverMode` closes the saver window without a wake check (quits when
// there is none yet); else cancels the dialogs.
void EndRun(bool saverMode);

}  // namespace app
