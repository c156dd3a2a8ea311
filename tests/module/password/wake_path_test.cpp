// The whole wake path of a protected saver on the headless screen: a key opens the prompt, a wrong
// password shows the notice and the saver goes on, a later key and the right password end the run.
#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/module/password/dialog_fixture.h"
#include "tests/suite/saved_environment.h"

namespace {

using namespace password_test;

constexpr UINT kSaverTimer = 200;
constexpr uint64_t kGiveUpAt = 20000;

// One change of the dialog that is up, seen after a dispatched message.
struct Shown {
    uint64_t at;
    HWND dialog;  // 0: none
    HWND owner;
    std::string entry;  // the prompt's edit text when it was first seen
};

class WakePathTest : public DialogTest {
protected:
    SavedEnvironment environment_{"XDG_RUNTIME_DIR"};
    void SetUp() override {
        // The previous-instance lock goes to the temporary profile, not to the session's folder.
        unsetenv("XDG_RUNTIME_DIR");
        DialogTest::SetUp();
        win::port::SetAfterDispatch([this](const MSG& msg) { Observe(msg); });
    }
    void TearDown() override {
        win::port::SetAfterDispatch(nullptr);
        DialogTest::TearDown();
    }

    void Observe(const MSG& msg) {
        // A run that did not end by itself is ended here, so that its checks can say why.
        if (backend_->Now() > kGiveUpAt && IsWindow(SaverWindow)) DestroyWindow(SaverWindow);
        HWND dialog = ActiveDialog();
        if (shown_.empty() || shown_.back().dialog != dialog) {
            char entry[kPasswordBufferSize] = {};
            if (dialog) GetDlgItemText(dialog, 107, entry, sizeof entry);
            shown_.push_back(Shown{backend_->Now(), dialog, dialog ? GetWindow(dialog, GW_OWNER) : HWND{0}, entry});
        }
        if (msg.message == WM_TIMER && msg.wParam == kSaverTimer && msg.hwnd == SaverWindow)
            ticks_.push_back(backend_->Now());
        if (msg.message == WM_CHAR && msg.hwnd == SaverWindow) saverChars_ += static_cast<char>(msg.wParam);
    }
    // Saver ticks dispatched in [from, to).
    size_t TicksBetween(uint64_t from, uint64_t to) const {
        size_t n = 0;
        for (uint64_t t : ticks_) n += t >= from && t < to;
        return n;
    }

    std::string Story() const {
        std::string out;
        for (const Shown& s : shown_) {
            out += std::to_string(s.at) + ": " + (s.dialog ? TextOf(s.dialog) : std::string("-")) + " owner " +
                   std::to_string(s.owner) + " dialog " + std::to_string(s.dialog) + "\n";
        }
        return out;
    }

    std::vector<Shown> shown_;
    std::vector<uint64_t> ticks_;
    std::string saverChars_;
};

TEST_F(WakePathTest, AWrongPasswordKeepsTheSaverRunningAndTheRightOneEndsIt) {
    Protect("1");
    StorePassword("geheim");
    Script(
        "1000 key shift\n"   // wakes: the prompt
        "1500 text falsch\n"
        "1600 key f1\n"      // help is no business of the prompt
        "1700 key return\n"  // wrong: the notice
        "2500 key return\n"  // the notice ends, and with it the prompt
        "4000 key control\n"  // wakes again: a fresh prompt
        "4500 text geheim\n"
        "4600 key return\n"  // right: the saver closes
        "9000 key escape\n");  // would end a prompt left open by mistake
    EXPECT_EQ(SaverWinMain(kInstance, 0, "/s", SW_SHOWNORMAL), 0);

    // none, prompt, notice, none, prompt, none.
    ASSERT_EQ(shown_.size(), 6u) << Story();
    const Shown& prompt = shown_[1];
    const Shown& notice = shown_[2];
    const Shown& second = shown_[4];
    EXPECT_EQ(shown_[0].dialog, 0);
    EXPECT_NE(prompt.dialog, 0);
    EXPECT_EQ(prompt.owner, SaverWindow);
    EXPECT_EQ(prompt.at, 1000u);
    EXPECT_EQ(prompt.entry, "");
    EXPECT_EQ(notice.owner, prompt.dialog);
    EXPECT_EQ(notice.at, 1700u);
    EXPECT_EQ(shown_[3].dialog, 0);
    EXPECT_EQ(shown_[3].at, 2500u);
    EXPECT_EQ(second.owner, SaverWindow);
    EXPECT_EQ(second.at, 4000u);
    EXPECT_EQ(second.entry, "");
    EXPECT_EQ(shown_[5].dialog, 0);
    EXPECT_EQ(shown_[5].at, 4600u);

    // The saver ticked before, during the prompt and the notice, between the prompts, and
    // during the second prompt; nothing after the right password.
    EXPECT_GT(TicksBetween(0, 1000), 0u);
    EXPECT_GT(TicksBetween(1000, 1700), 0u);
    EXPECT_GT(TicksBetween(1700, 2500), 0u);
    EXPECT_GT(TicksBetween(2500, 4000), 0u);
    EXPECT_GT(TicksBetween(4000, 4600), 0u);
    EXPECT_EQ(TicksBetween(4700, 100000), 0u);
    EXPECT_FALSE(IsWindow(SaverWindow));
    EXPECT_LT(backend_->Now(), 9000u) << "the run ended with the right password";
}

TEST_F(WakePathTest, CancelKeepsTheSaverRunning) {
    Protect("1");
    StorePassword("geheim");
    Script(
        "1000 key shift\n"
        "1500 text geheim\n"
        "1600 key escape\n"  // refused although the entry is right
        "3100 key shift\n"
        "3500 text geheim\n"
        "3600 key return\n"
        "9000 key escape\n");
    EXPECT_EQ(SaverWinMain(kInstance, 0, "/s", SW_SHOWNORMAL), 0);
    ASSERT_EQ(shown_.size(), 5u) << Story();
    EXPECT_EQ(shown_[2].at, 1600u);
    EXPECT_EQ(shown_[3].at, 3100u);
    EXPECT_GT(TicksBetween(1600, 3100), 0u);
    EXPECT_EQ(shown_[4].at, 3600u);
}

// The waking key's character belongs to the saver window, which had the focus when the key went
// down: it must not be typed into the prompt that the key opened.
TEST_F(WakePathTest, TheWakingKeysCharacterStaysOutOfThePrompt) {
    Protect("1");
    StorePassword("geheim");
    Script("1000 key g\n1500 text geheim\n1600 key return\n9000 key escape\n");
    EXPECT_EQ(SaverWinMain(kInstance, 0, "/s", SW_SHOWNORMAL), 0);
    ASSERT_EQ(shown_.size(), 3u) << Story();
    EXPECT_EQ(shown_[2].at, 1600u) << "the right password ended the run";
    EXPECT_EQ(saverChars_, "g");
}

}  // namespace
