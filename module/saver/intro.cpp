// The intro transition: chooses its kind on the first tick and draws one frame per tick until the
// kind ends, then paints the screen black.
#include "module/common/module_state.h"
#include "module/saver/intro_kinds.h"

namespace {
constexpr WORD kNotChosen = 60825;  // no kind chosen yet; no kind has this value
}  // namespace

WORD IntroKind = kNotChosen;
WORD IntroRunning;
int16_t IntroStep;
WORD WipeStarted;
const module_state::KeepInitialValues kKept{IntroKind, IntroRunning, IntroStep, WipeStarted};

namespace {

constexpr int16_t kNoIntro = -3;
constexpr int16_t kBlackAtOnce = -2;
constexpr int16_t kRandomKind = -1;
constexpr WORD kBlackScreenKind = 13;
constexpr WORD kKindCount = 14;

// Returns false when the setting turns the intro off for this run.
bool ChooseKind() {
    const auto v = static_cast<int16_t>(GetPrivateProfileInt(CollectionSection, IntroKey, kRandomKind, ProfileFile));
    if (v == kNoIntro) {
        IntroKind = 0;
        IntroRunning = 0;
        return false;
    }
    if (v == kBlackAtOnce) {
        IntroKind = kBlackScreenKind;
    } else if (v == kRandomKind) {
        // Rewritten every time, so that a missing key appears with its default.
        WriteProfileNumber(CollectionSection, IntroKey, kRandomKind);
        IntroKind = static_cast<WORD>(rand() % kKindCount);
    } else {
        // The remainder keeps v's sign; a negative one names no kind and ends the intro at once.
        IntroKind = static_cast<WORD>(static_cast<int16_t>(v % static_cast<int16_t>(kKindCount)));
    }
    IntroRunning = 1;
    return true;
}

}  // namespace

WORD RunIntroStep(HWND window) {
    if (IntroKind == kNotChosen && !ChooseKind()) return 0;
    if (IntroRunning == 0) return 0;

    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    ShowCursor(FALSE);
    DrawIntroFrame(window, dc, client);
    if (IntroRunning == 0) FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ShowCursor(TRUE);
    ReleaseDC(window, dc);
    return 1;
}

void DrawIntroFrame(HWND, HDC dc, const RECT& client) {
    switch (IntroKind) {
    case 0:
    case 1:
        intro::DrawRings(client, dc, IntroKind);
        break;
    case 2:
        intro::DrawBlackSquares(client, dc);
        break;
    case 3:
    case 4:
    case 5:
    case 6:
        intro::DrawSlide(client, dc, static_cast<WORD>(IntroKind - 3));
        break;
    case 7:
    case 8:
    case 9:
    case 10:
        intro::DrawScatter(client, dc, static_cast<WORD>(IntroKind - 7));
        break;
    case 11:
        intro::DrawZoom(client, dc);
        break;
    case 12:
        intro::DrawDrip(client, dc);
        break;
    default:
        IntroRunning = 0;  // kind 13 and every value that names no kind
        break;
    }
}
