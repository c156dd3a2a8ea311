// Activation and focus: the messages of activating and deactivating, a refused deactivation, the
// program losing and regaining the input, successors of a window that goes, the focus messages.
#include <gtest/gtest.h>

#include "platform/api.h"
#include "platform/port.h"
#include "tests/platform/fake_backend.h"
#include "tests/platform/recorder.h"

namespace {

using namespace win;
using fake::EventType;

// Puts popups of the recording class on a fake back end, changes activation or focus and checks
// who ends up active and which messages were sent. The log is shared by all windows, so it is
// cleared just before the step under test. Got keeps only the messages listed here, so painting or
// sizing cannot disturb an expected sequence. Loss and return of the input are queued as back end
// events and take effect in rec::Drain.
constexpr std::initializer_list<UINT> kActivation{WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_SETFOCUS,
                                                   WM_KILLFOCUS};

class WmActivationTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = &fake::StartFake(100, 80);
        ASSERT_NE(rec::Register(), 0);
        rec::Log().clear();
    }
    // The answer is static and handles repeat from run to run, so a refusal left behind could hit
    // a window of the next test.
    void TearDown() override {
        rec::Answers() = nullptr;
        port::Stop();
    }

    // (message, wParam) pairs one window got among the activation messages.
    std::vector<std::pair<UINT, WPARAM>> Got(HWND hwnd) {
        std::vector<std::pair<UINT, WPARAM>> out;
        for (const auto& e : rec::Log()) {
            if (e.hwnd == hwnd && std::find(kActivation.begin(), kActivation.end(), e.message) != kActivation.end())
                out.emplace_back(e.message, e.wParam);
        }
        return out;
    }

    // Answering 0 to WM_NCACTIVATE with wParam 0 refuses the deactivation. Everything else returns
    // no value and goes to the default procedure. The recorder logs before it asks, so the refused
    // message still shows up in Got.
    void RefuseDeactivation(HWND who) {
        rec::Answers() = [who](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
            if (h == who && m == WM_NCACTIVATE && w == 0) return 0;
            return std::nullopt;
        };
    }

    // Owned by the platform, so it dangles once TearDown has called port::Stop.
    fake::FakeBackend* backend = nullptr;
};

using Seq = std::vector<std::pair<UINT, WPARAM>>;

TEST_F(WmActivationTest, ShowingActivatesAndTheOldWindowIsDeactivated) {
    const HWND first = rec::Popup(RECT{0, 0, 50, 50});
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetFocus(), first);
    // WM_SETFOCUS carries 0 because no window had the focus before.
    EXPECT_EQ(Got(first), (Seq{{WM_ACTIVATEAPP, 1}, {WM_NCACTIVATE, 1}, {WM_ACTIVATE, WA_ACTIVE}, {WM_SETFOCUS, 0}}));

    rec::Log().clear();
    const HWND second = rec::Popup(RECT{10, 10, 60, 60});
    EXPECT_EQ(GetActiveWindow(), second);
    // WM_KILLFOCUS names the window that gains the focus, and WM_SETFOCUS below names the one that
    // lost it.
    EXPECT_EQ(Got(first), (Seq{{WM_NCACTIVATE, 0}, {WM_ACTIVATE, WA_INACTIVE}, {WM_KILLFOCUS, second}}));
    // No second WM_ACTIVATEAPP: the program was active already.
    EXPECT_EQ(Got(second), (Seq{{WM_NCACTIVATE, 1}, {WM_ACTIVATE, WA_ACTIVE}, {WM_SETFOCUS, first}}));
    EXPECT_EQ(rec::Entries(second, WM_ACTIVATE)[0].lParam, MAKELPARAM(first, 0));

    // SW_SHOWNA shows without activating.
    const HWND quiet = rec::Popup(RECT{0, 0, 5, 5}, 0);
    ShowWindow(quiet, SW_SHOWNA);
    EXPECT_TRUE(IsWindowVisible(quiet));
    EXPECT_EQ(GetActiveWindow(), second);
}

TEST_F(WmActivationTest, ARefusedDeactivationKeepsTheWindowActive) {
    const HWND saver = rec::Popup(RECT{0, 0, 100, 80});
    // Created without WS_VISIBLE, so it does not take the activation from the saver.
    const HWND other = rec::Popup(RECT{0, 0, 10, 10}, 0);
    RefuseDeactivation(saver);
    rec::Log().clear();

    SetActiveWindow(other);
    EXPECT_EQ(GetActiveWindow(), saver);
    // The question is all the saver gets: after the refusal no WM_ACTIVATE or WM_KILLFOCUS
    // follows.
    EXPECT_EQ(Got(saver), (Seq{{WM_NCACTIVATE, 0}}));
    EXPECT_TRUE(Got(other).empty());

    // The program losing the input to another one is refused the same way.
    rec::Log().clear();
    fake::Event ev;
    ev.type = EventType::Deactivate;
    backend->Add(ev);
    rec::Drain();
    EXPECT_EQ(GetActiveWindow(), saver);
    EXPECT_EQ(Got(saver), (Seq{{WM_NCACTIVATE, 0}}));
}

TEST_F(WmActivationTest, LosingAndRegainingTheInput) {
    const HWND hwnd = rec::Popup(RECT{0, 0, 50, 50});
    rec::Log().clear();
    fake::Event off;
    off.type = EventType::Deactivate;
    backend->Add(off);
    rec::Drain();
    // WM_ACTIVATEAPP comes after WM_ACTIVATE on the way out but first on the way in. The 0 in
    // WM_KILLFOCUS means that no window of the program gets the focus.
    EXPECT_EQ(Got(hwnd), (Seq{{WM_NCACTIVATE, 0}, {WM_ACTIVATE, WA_INACTIVE}, {WM_ACTIVATEAPP, 0}, {WM_KILLFOCUS, 0}}));
    EXPECT_EQ(GetActiveWindow(), 0);

    rec::Log().clear();
    fake::Event on;
    on.type = EventType::Activate;
    backend->Add(on);
    rec::Drain();
    EXPECT_EQ(Got(hwnd), (Seq{{WM_ACTIVATEAPP, 1}, {WM_NCACTIVATE, 1}, {WM_ACTIVATE, WA_ACTIVE}, {WM_SETFOCUS, 0}}));
    EXPECT_EQ(GetActiveWindow(), hwnd);
}

TEST_F(WmActivationTest, AWindowThatGoesHandsTheActivationToItsOwner) {
    const HWND owner = rec::Popup(RECT{0, 0, 50, 50});
    // Shown after the owner and so above it: going by z-order alone would activate this window
    // when the dialog hides.
    const HWND unrelated = rec::Popup(RECT{0, 0, 50, 50});
    const HWND dialog = rec::Popup(RECT{0, 0, 20, 20}, WS_VISIBLE, 0, owner);
    ASSERT_EQ(GetActiveWindow(), dialog);
    // Refusing does not keep a window that is being hidden or destroyed active.
    RefuseDeactivation(dialog);

    ShowWindow(dialog, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), owner);

    ShowWindow(dialog, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), dialog);
    DestroyWindow(dialog);
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetFocus(), owner);

    // Without an owner the next window in z-order takes it.
    DestroyWindow(owner);
    EXPECT_EQ(GetActiveWindow(), unrelated);
    DestroyWindow(unrelated);
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_EQ(GetFocus(), 0);
}

TEST_F(WmActivationTest, FocusMessagesAndFocusActivatingItsTopLevelWindow) {
    const HWND a = rec::Popup(RECT{0, 0, 50, 50});
    const HWND editA = rec::Child(a, RECT{0, 0, 10, 10}, 1);
    const HWND b = rec::Popup(RECT{50, 0, 100, 50});
    const HWND editB = rec::Child(b, RECT{0, 0, 10, 10}, 2);
    // Makes editB the focus to be lost, with its parent b active.
    SetFocus(editB);
    rec::Log().clear();

    EXPECT_EQ(SetFocus(editA), editB);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), editA);
    // The focus moves in two steps: activating a first gives it to a itself, then it goes on to
    // editA. So editB and editA both see a as the other window, not each other.
    EXPECT_EQ(Got(editB), (Seq{{WM_KILLFOCUS, a}}));
    EXPECT_EQ(Got(editA), (Seq{{WM_SETFOCUS, a}}));

    // Disabling an ancestor of the focus takes the focus away.
    rec::Log().clear();
    EnableWindow(a, FALSE);
    EXPECT_EQ(GetFocus(), 0);
    EXPECT_EQ(Got(editA), (Seq{{WM_KILLFOCUS, 0}}));
    EXPECT_FALSE(IsWindowEnabled(a));
    EXPECT_TRUE(EnableWindow(a, TRUE));  // it was disabled
    // Disabling logged a WM_ENABLE too, so the last entry is the one to check.
    EXPECT_EQ(rec::Entries(a, WM_ENABLE).back().wParam, TRUE);
}

TEST_F(WmActivationTest, TheBackEndHearsOfTopLevelWindowsAndModalOnes) {
    // Not rec::Popup, which leaves the title empty, while the title is checked below.
    const HWND owner = CreateWindow("Rec", "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
    const HWND dialog = rec::Popup(RECT{5, 5, 25, 25}, WS_VISIBLE, 0, owner);
    // The dialog counts as modal once its owner is disabled, so this call must make the platform
    // report the dialog again. That report is the last one checked below.
    EnableWindow(owner, FALSE);
    ASSERT_FALSE(backend->topLevels.empty());
    EXPECT_EQ(backend->topLevels.front().hwnd, owner);
    EXPECT_EQ(backend->topLevels.front().info.title, "Owner");
    EXPECT_EQ(backend->topLevels.back().hwnd, dialog);
    EXPECT_EQ(backend->topLevels.back().info.owner, owner);
    EXPECT_TRUE(backend->topLevels.back().info.modal);
    DestroyWindow(dialog);
    EXPECT_EQ(backend->gone, (std::vector<HWND>{dialog}));
}

}  // namespace
