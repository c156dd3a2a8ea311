// The cover: shown only when keyboard and pointer are ours, so that no screen is ever blanked that
// a key could not wake, and painted from the screen alone.
#include "platform/backend/x11/cover.h"
#include "platform/messages.h"

#include <utility>

namespace win::backend::x11 {

CoverSession::CoverSession(Connection& connection, std::string name)
    : Session(connection), hold_(connection.display(), connection.root(), std::move(name)) {}

CoverSession::~CoverSession() {
    Uncover();
    Unlock();
}

// Of the root's size, the cover needs no picture made for it: mapped without a background it
// leaves the screen as it is, which is the desktop's picture, and the screen reads it from there
// once the cover is up. A copy made first would cost the server an 8 MB pixmap before the map.
void CoverSession::CaptureDesktop() {
    const Surface& s = c_.screen();
    if ((readAfterMap_ = s.width == hold_.width() && s.height == hold_.height())) return;
    CaptureScreen(c_.root());
}

// At depth 24 the server ignores the pad byte of what it shows: it is cleared after the cover
// maps, or, read in bands, band by band as each comes.
void CoverSession::CaptureScreen(Drawable source, bool inBands) {
    Display* d = c_.display();
    ScreenImage& image = c_.image();
    screenHolds_ = true;
    if (inBands) {
        image.CaptureInBands(source);
        padPending_ = false;
        return;
    }
    const bool later = DefaultDepth(d, DefaultScreen(d)) == 24;
    padPending_ = image.Capture(source, later) && later && image.shared();
}

// Nothing of ours shows yet: the root is the desktop.
void CoverSession::ScreenWanted() {
    if (readAfterMap_ && !hold_.cover()) readAfterMap_ = false, CaptureScreen(c_.root());
}

void CoverSession::PicturePlaced() {
    readAfterMap_ = false;
    padPending_ = false;
    screenHolds_ = true;
}

bool CoverSession::Lock(std::string& error) {
    // The saver hides the pointer over its window: it vanishes with the desktop.
    c_.SetPointerHidden(true);
    c_.OnlyServerEvents();
    return hold_.Grab(c_.Invisible(), error);
}

void CoverSession::Unlock() { hold_.Release(); }

bool CoverSession::Cover(std::string& error) {
    if (!hold_.cover() && !(covered_ = Show())) {
        error = Tr("cannot cover the screen without the keyboard and pointer");
        return false;
    }
    // The screen is 0x00RRGGBB before anyone draws on it or reads it.
    if (padPending_) c_.image().ClearPad(), padPending_ = false;
    return true;
}

// The screen is the new cover's first background, or the cover has none and shows what the
// screen will be read from: either way the server shows the picture the moment the cover maps,
// so neither black nor a desktop newer than the picture is ever seen in between.
bool CoverSession::Show() {
    if (!hold_.Grabbed()) return false;
    const Surface& s = c_.screen();
    const RECT all{0, 0, static_cast<int16_t>(s.width), static_cast<int16_t>(s.height)};
    Display* d = c_.display();
    const Cursor cursor = c_.PointerHidden() ? c_.Invisible() : None;
    if (std::exchange(readAfterMap_, false)) {
        if (!hold_.MakeCover(None, cursor)) return false;
        // A round trip first: the server sends other clients (a compositor) their news of the map
        // when it has nothing else to do, not before the long read that follows. The root shows
        // the cover now, which shows what lay under it.
        XSync(d, False);
        CaptureScreen(c_.root(), true);
        return true;
    }
    // Read now, still before anything of ours shows.
    if (!screenHolds_) CaptureScreen(c_.root());
    // Of the root's size, the shared memory itself is the picture: nothing to copy. Else a pixmap
    // of the root's size, the screen put into it.
    Pixmap picture = s.width == hold_.width() && s.height == hold_.height()
                         ? c_.image().SharedPixmap(c_.root(), DefaultDepth(d, DefaultScreen(d)))
                         : 0;
    if (!picture && (picture = hold_.NewPicture())) {
        c_.image().Put(picture, all);
        c_.image().WaitForPuts();  // on another connection: read before the cover names the pixmap
    }
    if (!hold_.MakeCover(picture, cursor)) return false;
    if (!picture) Present(&all, 1);
    return true;
}

void CoverSession::Uncover() {
    covered_ = false;
    if (!hold_.cover()) return;
    c_.image().WaitForPuts();  // they go on another connection: none may find the window gone
    hold_.DestroyCover();
}

void CoverSession::Present(const RECT* rects, size_t count) {
    const Window cover = hold_.cover();
    if (!cover) return;
    for (size_t i = 0; i < count; ++i) c_.image().Put(cover, rects[i]);
    c_.Presented();
}

// Beyond the screen (a root grown since the start) the cover's background is black already.
void CoverSession::Exposed(const XExposeEvent& e) {
    const Window cover = hold_.cover();
    if (!cover || e.window != cover) return;
    RECT r{static_cast<int16_t>(e.x), static_cast<int16_t>(e.y), static_cast<int16_t>(e.x + e.width),
           static_cast<int16_t>(e.y + e.height)};
    c_.image().Put(cover, r);
}

void CoverSession::Structure(const XEvent& e) {
    if (hold_.Keep(e) == DisplayHold::Kept::Lost && covered_) Show();
}

void CoverSession::CursorChanged() {
    if (hold_.cover()) c_.ApplyCursor(hold_.cover());
    hold_.SetPointerCursor(c_.PointerHidden() ? c_.Invisible() : None);
}

}  // namespace win::backend::x11
