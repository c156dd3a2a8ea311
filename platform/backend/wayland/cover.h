// Saver mode: the desktop picture read from every output (capture.h), the lock taken when one is
// wanted, and only then each output covered. A lock is the session lock where the compositor
// offers it (from `locked` on, the compositor shows nothing of the session and gives no other
// client input, even if we die; the covers are its lock surfaces), else the wlr input inhibitor
// under overlay layer surfaces that take the keyboard. Nothing is covered unless the steps before
// succeeded. Outputs that come during the run get covers of the same kind. A compositor that lets
// no other program lock (GNOME's, KDE's) gets an unprotected saver only: overlays where it has the
// layer shell, else a full-screen xdg toplevel on each output, which is no lock at all.
#pragma once

#include "platform/backend/wayland/connection.h"

struct ext_session_lock_v1;
struct ext_session_lock_surface_v1;
struct xdg_surface;
struct xdg_toplevel;
struct zwlr_input_inhibitor_v1;
struct zwlr_layer_surface_v1;

namespace win::backend::wayland {

// A saver's cover on one output: an overlay layer surface, a lock surface under the session lock,
// or a full-screen xdg toplevel.
struct OutputCover {
    View view;
    Output* output = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    ext_session_lock_surface_v1* lockSurface = nullptr;
    xdg_surface* xsurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    int toplevelWidth = 0, toplevelHeight = 0;  // the toplevel's last configure; 0: the output's
};

class CoverSession final : public Session {
public:
    // On an open connection. `name` is the overlay surfaces' namespace and begins the message
    // printed when the compositor ends the lock; `lock`: password protection is on.
    CoverSession(Connection& connection, std::string name, bool lock);
    ~CoverSession() override;

    // The compositor offers a way to cover: the layer shell, the session lock, or xdg-shell.
    bool CanCover() const;
    // The compositor lets us lock: the session lock, or the input inhibitor under overlays (a
    // toplevel can be stacked under other windows, so the inhibitor alone is no lock).
    bool CanLock() const;
    // The one line of a protected run on a compositor that cannot be locked by us.
    static std::string OwnLockerError();

    void CaptureDesktop() override;
    // Without protection the overlay's exclusive keyboard is all the lock there is; with it the
    // session lock, else the input inhibitor. False with a one-line error when it cannot be had.
    bool Lock(std::string& error) override;
    // Returns once every cover has been configured and its first picture committed.
    bool Cover(std::string& error) override;
    void Uncover() override;
    // The session is given back only here, and we wait until the compositor has it.
    void Unlock() override;

    void Present(const RECT* rects, size_t count) override;
    // Saver mode follows the keyboard focus of the covers.
    bool KeyboardDecidesFocus() const override { return !covers_.empty(); }
    // An output that came while covered gets its cover; one that moved or changed its size or
    // scale has its cover's part of the screen follow (the screen made again where the locker
    // follows it); one that goes takes its cover along.
    void Settle() override;
    void OutputGone(Output& o) override;

    // The session lock's answers.
    void SessionLocked() { sessionLocked_ = true; }
    void SessionLockFinished();

private:
    bool LockSession(std::string& error);
    bool Inhibit(std::string& error);
    // A cover on `o`, of the kind the run's lock calls for; false when none could be made.
    bool CoverOutput(Output& o);
    void DestroyCover(OutputCover& c);
    void BringPointer();

    std::string name_;
    const bool wantLock_;         // password protection is on
    const bool useSessionLock_;   // the covers are lock surfaces
    const bool useToplevels_;     // the covers are full-screen toplevels (no lock and no overlay)
    ext_session_lock_v1* sessionLock_ = nullptr;
    bool sessionLocked_ = false;  // the compositor has said `locked`
    bool lockFinished_ = false;   // it has said `finished`: the lock is refused or over
    zwlr_input_inhibitor_v1* inhibitor_ = nullptr;
    bool covering_ = false;       // between Cover and Uncover: new outputs get covers
    std::vector<std::unique_ptr<OutputCover>> covers_;
};

}  // namespace win::backend::wayland
