// Typed characters belong to the window that got their key press: TranslateMessage posts them
// there, even when handling the press moved the focus (a key that opens a dialog). Loops that do
// not translate get them at the focus.
#include <gtest/gtest.h>

#include "platform/api.h"
#include "platform/port.h"
#include "tests/platform/fake_backend.h"
#include "tests/platform/recorder.h"

namespace {

using namespace win;
using fake::EventType;

class WmKeyCharTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = &fake::StartFake(100, 80);
        ASSERT_NE(rec::Register(), 0);
        front = rec::Popup(RECT{0, 0, 100, 80});
        child = rec::Child(front, RECT{10, 10, 30, 30}, 5);
        rec::Drain();
        SetFocus(front);
        // The press moves the focus away from the window that got it.
        rec::Answers() = [this](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (hwnd == front && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)) SetFocus(child);
            return std::nullopt;
        };
        rec::Log().clear();
    }
    void TearDown() override {
        rec::Answers() = nullptr;
        port::Stop();
    }

    void AddChar(uint8_t ch, bool alt = false) {
        fake::Event ev;
        ev.type = EventType::Char;
        ev.ch = ch;
        ev.alt = alt;
        backend->Add(ev);
    }
    // Dispatches what the queue holds, through TranslateMessage when `translate`.
    static void Pump(bool translate) {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (translate) TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    fake::FakeBackend* backend = nullptr;
    HWND front = 0, child = 0;
};

TEST_F(WmKeyCharTest, ACharacterGoesToThePressedWindowWhenTranslatedElseToTheFocus) {
    struct Case {
        const char* name;
        bool alt;
        bool readEarly;  // the character is read while its press still waits in the queue
        bool translate;
        bool toFront;  // else to the child, which has the focus after the press
    };
    const Case cases[] = {
        {"translated", false, false, true, true},
        {"translated, read early", false, true, true, true},
        {"with Alt, translated", true, false, true, true},
        {"not translated", false, false, false, false},
        {"not translated, read early", false, true, false, false},
    };
    for (const Case& c : cases) {
        SetFocus(front);
        rec::Log().clear();
        backend->AddKey(EventType::KeyDown, 'G', c.alt);
        AddChar('g', c.alt);
        backend->AddKey(EventType::KeyUp, 'G', c.alt);
        MSG msg;
        // A filter that no input passes reads every event without taking the press.
        if (c.readEarly) {
            EXPECT_FALSE(PeekMessage(&msg, 0, WM_USER, WM_USER, PM_NOREMOVE)) << c.name;
        }
        Pump(c.translate);
        const UINT message = c.alt ? WM_SYSCHAR : WM_CHAR;
        const auto atFront = rec::Entries(front, message);
        const auto atChild = rec::Entries(child, message);
        ASSERT_EQ(atFront.size(), c.toFront ? 1u : 0u) << c.name;
        ASSERT_EQ(atChild.size(), c.toFront ? 0u : 1u) << c.name;
        const rec::Entry& got = c.toFront ? atFront[0] : atChild[0];
        EXPECT_EQ(got.wParam, 'g') << c.name;
        EXPECT_EQ((got.lParam >> 29) & 1, c.alt ? 1 : 0) << c.name;
        EXPECT_EQ(GetFocus(), child) << c.name;
    }
}

TEST_F(WmKeyCharTest, TheCharacterFollowsItsPressAndOnlyItsOwn) {
    backend->AddKey(EventType::KeyDown, 'G');
    AddChar('g');
    backend->AddKey(EventType::KeyUp, 'G');
    AddChar('!');  // after the release: no press of its own, the focus takes it
    Pump(true);
    EXPECT_EQ(rec::Messages(front, {WM_KEYDOWN, WM_CHAR}), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR}));
    const auto atChild = rec::Entries(child, WM_CHAR);
    ASSERT_EQ(atChild.size(), 1u);
    EXPECT_EQ(atChild[0].wParam, '!');
}

TEST_F(WmKeyCharTest, ACharacterForAWindowDestroyedMeanwhileIsDropped) {
    rec::Answers() = [this](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (hwnd == child && message == WM_KEYDOWN) DestroyWindow(child);
        return std::nullopt;
    };
    SetFocus(child);
    backend->AddKey(EventType::KeyDown, 'G');
    AddChar('g');
    Pump(true);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_TRUE(rec::Entries(0, WM_CHAR).empty()) << "its character went to another window";
}

}  // namespace
