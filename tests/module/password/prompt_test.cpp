// The wake check, the password prompt and the wrong-password notice, driven by scripted input on
// the headless back end with the profile as the password store.
#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/module/password/dialog_fixture.h"
#include "tests/platform/locked_memory.h"

namespace {

using namespace password_test;

// The wake check is run against a temporary profile, with keystrokes and probes queued beforehand,
// since the call blocks while the prompt or the notice is up. Probes run inside those modal loops
// and copy handles, texts and flags into the test's locals or a Seen, which are examined once Wake
// has returned 1 (the saver may close) or 0 (it goes on). A message hook counts the dialog traffic
// in globals that SetUp clears, so a test can also prove that no dialog ran. Some rules are
// checked by calling the dialog procedures directly with single messages.
constexpr int16_t kEntryEdit = 107;
// The prompt and the notice both have their icon under this number; only the icon differs.
constexpr int16_t kIconControl = 108;

// Counts the messages that pass through any dialog's modal loop (zero means no dialog ran) and
// notes the dialogs they were for.
int g_dialogMessages = 0;
std::set<HWND> g_dialogsSeen;
// Returns 0 in every case, so the dialog still gets each message and the counting changes nothing.
LRESULT CountingFilter(int16_t code, WPARAM, LPARAM lParam) {
    if (code != MSGF_DIALOGBOX) return 0;
    ++g_dialogMessages;
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    // A keystroke is addressed to the control with the focus, such as the entry edit, so the
    // parents are climbed until a window that is not a child is reached.
    HWND top = msg->hwnd;
    while (top && (GetWindowLong(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
    // The owner's timer messages pass through the same loop; the class check keeps the owner out
    // of the set, though its messages are still counted above.
    if (top && HasClass(top, "#32770")) g_dialogsSeen.insert(top);
    return 0;
}

// What a probe saw of the dialogs while they stood.
struct Seen {
    HWND prompt = 0;
    HWND notice = 0;
    HWND noticeOwner = 0;
    std::string noticeCaption;
    std::string noticeText;
    HICON noticeIcon = 0;
    // The module's own flag as it was while the notice stood; by the time Wake returns it has gone
    // back to 0.
    WORD noticeShowing = 0;
    int ticksAtPrompt = 0;
    int ticksAtNotice = 0;
};

class PromptTest : public DialogTest {
protected:
    void SetUp() override {
        // These are globals and would otherwise carry the counts of the previous test into this
        // one.
        g_dialogMessages = 0;
        g_dialogsSeen.clear();
        DialogTest::SetUp();
        CreateOwner();
        // Comes after the base SetUp, because the platform has to be running before a hook can be
        // set.
        SetWindowsHook(WH_MSGFILTER, &CountingFilter);
    }

    WORD Wake() {
        // Blocks until the prompt and any notice have ended; with the protection off it returns at
        // once without a dialog.
        const WORD result = CheckPasswordOnWake(owner_);
        DropProbes();
        return result;
    }

    // Types `entry` into the prompt and presses Enter; when a notice is expected, Enter again to
    // dismiss it. Probes record the prompt before Enter and the notice after it.
    WORD Attempt(const std::string& entry, bool noticeExpected, Seen& seen) {
        std::string script;
        // The times interlock: text at 200, a look at the prompt at 250, Enter at 300, a look at
        // the notice at 500, and Enter again at 600. An empty entry leaves out only the typing, so
        // Enter then submits an empty edit.
        if (!entry.empty()) script += "200 text " + entry + "\n";
        script += "300 key return\n";
        if (noticeExpected) script += "600 key return\n";
        Script(script);
        Probe(250, [&] {
            seen.prompt = ActiveDialog();
            seen.ticksAtPrompt = Ticks();
        });
        Probe(500, [&] {
            HWND dialog = ActiveDialog();
            // If no notice came up, seen.notice stays 0, which is what the tests check. Comparing
            // with the prompt keeps a prompt that is still standing from being recorded as a
            // notice.
            if (!dialog || dialog == seen.prompt) return;
            seen.notice = dialog;
            seen.noticeOwner = GetWindow(dialog, GW_OWNER);
            seen.noticeCaption = TextOf(dialog);
            // The message text is read from the notice's control with the number -1.
            seen.noticeText = TextOf(GetDlgItem(dialog, -1));
            seen.noticeIcon = static_cast<HICON>(SendDlgItemMessage(dialog, kIconControl, STM_GETICON, 0, 0));
            seen.noticeShowing = NoticeShowing;
            seen.ticksAtNotice = Ticks();
        });
        return Wake();
    }
    WORD Attempt(const std::string& entry, bool noticeExpected) {
        Seen seen;
        return Attempt(entry, noticeExpected, seen);
    }
};

TEST_F(PromptTest, ProtectionOffLetsTheSaverCloseWithoutAPrompt) {
    Script("+100 key escape\n");  // would end a prompt shown by mistake
    EXPECT_EQ(Wake(), 1) << "no profile at all";
    // The key has the same name but stands in another section, so only the section keeps it from
    // counting.
    WritePrivateProfileString(CollectionSection, ProtectionKey, "1", ProfileFile);
    EXPECT_EQ(Wake(), 1) << "the flag of the collection's section is not ours";
    Protect("0");
    EXPECT_EQ(Wake(), 1) << "flag 0";
    EXPECT_EQ(g_dialogMessages, 0);
    // The clock has not moved and the scripted Escape was not used up, so no modal loop was
    // entered in any of the three calls.
    EXPECT_EQ(backend_->Now(), 0u);
}

TEST_F(PromptTest, AnyNonzeroFlagAsksForThePassword) {
    for (const char* flag : {"1", "2", "-1"}) {
        Protect(flag);
        // Set back for each flag, so that the count below belongs to this round. No password is
        // stored, so the empty entry passes and the count alone proves that the prompt came up.
        g_dialogMessages = 0;
        EXPECT_EQ(Attempt("", false), 1) << flag;
        EXPECT_GT(g_dialogMessages, 0) << flag;
    }
}

TEST_F(PromptTest, WithNoStoredPasswordOnlyAnEmptyEntryPasses) {
    Protect("1");
    EXPECT_EQ(Attempt("", false), 1) << "key missing";
    WritePrivateProfileString(PasswordSection, PasswordKey, "", ProfileFile);
    EXPECT_EQ(Attempt("", false), 1) << "empty value";
    Seen seen;
    // A missing key and an empty value both mean that there is no password, yet this does not let
    // everything through: one character is already refused.
    EXPECT_EQ(Attempt("x", true, seen), 0);
    EXPECT_NE(seen.notice, 0);
}

TEST_F(PromptTest, TheRightPasswordPassesInAnyLetterCase) {
    struct Case {
        const char* stored;
        const char* typed;
    };
    // Beyond plain letters, the rows cover a letter outside A to Z in both cases (bytes E4 and
    // C4), digits and a space inside the password.
    const Case cases[] = {
        {"geheim", "geheim"}, {"geheim", "GEHEIM"}, {"GeHeIm", "gEhEiM"}, {"k\xE4se", "K\xC4SE"}, {"a1 b2", "A1 B2"},
    };
    Protect("1");
    for (const Case& c : cases) {
        StorePassword(c.stored);
        EXPECT_EQ(Attempt(c.typed, false), 1) << c.stored << " / " << c.typed;
    }
}

// The entry and the stored form are only ever in memory that is not swapped out, and nothing of
// either is left there once the check is done, right or wrong.
TEST_F(PromptTest, TheCheckLeavesNoCopyInLockedMemory) {
    Protect("1");
    StorePassword("geheim");
    char stored[32];
    GetPrivateProfileString(PasswordSection, PasswordKey, "", stored, sizeof stored, ProfileFile);
    // An empty form would make the search for it below meaningless.
    ASSERT_STRNE(stored, "");
    for (const char* typed : {"wrongpw7", "geheim"}) {
        SCOPED_TRACE(typed);
        bool lockedWhileTyped = false;
        // At 280 the text has been typed and Enter is still to come at 300. Finding the entry here
        // also proves that the search works, without which the later checks for absence would say
        // little.
        Probe(280, [&] { lockedWhileTyped = locked_memory::InLockedMemory(typed); });
        Attempt(typed, std::string(typed) != "geheim");
        EXPECT_TRUE(lockedWhileTyped);
        char normalised[32];
        std::snprintf(normalised, sizeof normalised, "%s", typed);
        // The entry is looked for in two shapes, as typed and as normalised for the comparison.
        // For the wrong password the second differs from the stored form, which is searched for
        // separately.
        NormalizePassword(normalised);
        EXPECT_FALSE(locked_memory::InLockedMemory(typed));
        EXPECT_FALSE(locked_memory::InLockedMemory(normalised));
        EXPECT_FALSE(locked_memory::InLockedMemory(stored));
    }
}

TEST_F(PromptTest, TheStoredFormIsComparedWithoutRegardToCase) {
    // Another saver may have stored the same form with some letters in the other case.
    Protect("1");
    std::string form = StoredForm("geheim");
    // Turns GEHEIH into geheih. The cast to unsigned char is needed because tolower is undefined
    // for negative values other than EOF, which a plain char can hold.
    for (char& c : form) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    WritePrivateProfileString(PasswordSection, PasswordKey, form.c_str(), ProfileFile);
    EXPECT_EQ(Attempt("geheim", false), 1);
}

TEST_F(PromptTest, AWrongPasswordShowsTheNoticeAndTheSaverGoesOn) {
    Protect("1");
    StorePassword("geheim");
    Seen seen;
    EXPECT_EQ(Attempt("falsch", true, seen), 0);
    ASSERT_NE(seen.prompt, 0);
    ASSERT_NE(seen.notice, 0);
    // The notice belongs to the prompt and not to the saver window, so it stands in front of the
    // prompt it reports on.
    EXPECT_EQ(seen.noticeOwner, seen.prompt);
    EXPECT_EQ(seen.noticeCaption, SaverTitle);
    EXPECT_EQ(seen.noticeIcon, LoadIcon(0, IDI_HAND));
    EXPECT_EQ(seen.noticeShowing, 1);
    EXPECT_EQ(NoticeShowing, 0);
    // Unlike NoticeShowing this flag stays set after the command that ended the notice, so it can
    // still be read here.
    EXPECT_EQ(NoticeClosing, 1);
    // The owner's timer ticked all along: before the prompt's probe and while the notice stood.
    EXPECT_GT(seen.ticksAtPrompt, 0);
    EXPECT_GT(seen.ticksAtNotice, seen.ticksAtPrompt);
    EXPECT_FALSE(IsWindow(seen.prompt));
    EXPECT_FALSE(IsWindow(seen.notice));
    // The modal prompt disables its owner; left that way, the saver window would take no more
    // input.
    EXPECT_TRUE(IsWindowEnabled(owner_));

    // The next wake attempt brings a fresh prompt with an empty edit.
    int lengthAtStart = -1;
    // Runs at 50, before Attempt types at 200, so it sees the edit as the new prompt opened it.
    // The start value of -1 tells an unrun probe from an empty edit.
    Probe(50, [&] { lengthAtStart = GetWindowTextLength(GetDlgItem(ActiveDialog(), kEntryEdit)); });
    EXPECT_EQ(Attempt("geheim", false), 1);
    EXPECT_EQ(lengthAtStart, 0);
}

TEST_F(PromptTest, ANearMissIsWrong) {
    Protect("1");
    StorePassword("geheim");
    // One space too many at either end, one letter too few and one too many: the entry is neither
    // trimmed nor matched by its beginning.
    for (const char* typed : {"geheim ", "gehei", "geheimx", " geheim"}) {
        Seen seen;
        EXPECT_EQ(Attempt(typed, true, seen), 0) << '"' << typed << '"';
        EXPECT_NE(seen.notice, 0) << '"' << typed << '"';
    }
}

TEST_F(PromptTest, AnyCommandEndsTheNoticeAndThenThePrompt) {
    Protect("1");
    StorePassword("geheim");
    enum class How { Escape, ClickOk, SystemClose, Space };
    for (How how : {How::Escape, How::ClickOk, How::SystemClose, How::Space}) {
        Script("+100 text falsch\n+100 key return\n");
        HWND notice = 0;
        // Enter at 200 has brought up the notice by now. The input that ends it is added from
        // here, with times counted from this moment, so each way can be tried on the same opening
        // steps.
        Probe(300, [&] {
            notice = ActiveDialog();
            switch (how) {
                case How::Escape: Script("+10 key escape\n"); break;
                case How::Space: Script("+10 key space\n"); break;
                case How::ClickOk: Click(10, CentreOf(GetDlgItem(notice, IDOK))); break;
                case How::SystemClose: PostMessage(notice, WM_SYSCOMMAND, SC_CLOSE, 0); break;
            }
        });
        // Nothing more is scripted for the prompt, so Wake returning at all shows that the prompt
        // closes by itself once its notice is gone.
        EXPECT_EQ(Wake(), 0) << static_cast<int>(how);
        EXPECT_NE(notice, 0);
        EXPECT_FALSE(IsWindow(notice));
        EXPECT_EQ(NoticeClosing, 1);
    }
}

TEST_F(PromptTest, CancelAndEscapeRefuseEvenTheRightPassword) {
    Protect("1");
    StorePassword("geheim");
    // The right password stands in the edit when the prompt is left, so a result of 0 comes from
    // the cancelling alone.
    Script("+100 text geheim\n+100 key escape\n");
    EXPECT_EQ(Wake(), 0) << "Esc";

    Script("+100 text geheim\n");
    Probe(150, [&] { Click(10, CentreOf(GetDlgItem(ActiveDialog(), IDCANCEL))); });
    EXPECT_EQ(Wake(), 0) << "Cancel button";
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(PromptTest, ThePromptShowsTheTitleTheIconAndAGreyedClose) {
    Protect("1");
    HWND prompt = 0;
    std::string caption;
    HICON icon = 0;
    // GetMenuState gives all bits set for an item that does not exist, so the menu must really
    // have a Close entry for the later check to pass; without that check a missing entry would
    // look greyed and disabled.
    UINT closeState = 0xFFFF;
    HWND focus = 0, owner = 0, edit = 0;
    // Both start with the opposite of what is expected, so the test fails if the probe never ran.
    BOOL ownerEnabled = TRUE, visible = FALSE;
    Probe(100, [&] {
        prompt = ActiveDialog();
        caption = TextOf(prompt);
        icon = static_cast<HICON>(SendDlgItemMessage(prompt, kIconControl, STM_GETICON, 0, 0));
        closeState = GetMenuState(GetSystemMenu(prompt, FALSE), SC_CLOSE, MF_BYCOMMAND);
        focus = GetFocus();
        edit = GetDlgItem(prompt, kEntryEdit);
        owner = GetWindow(prompt, GW_OWNER);
        ownerEnabled = IsWindowEnabled(owner_);
        visible = IsWindowVisible(prompt);
    });
    Script("+200 key escape\n");
    EXPECT_EQ(Wake(), 0);
    ASSERT_NE(prompt, 0);
    EXPECT_EQ(caption, SaverTitle);
    EXPECT_EQ(icon, LoadIcon(0, IDI_EXCLAMATION));
    EXPECT_NE(closeState, 0xFFFFu);
    EXPECT_EQ(closeState & (MF_GRAYED | MF_DISABLED), MF_GRAYED | MF_DISABLED);
    EXPECT_NE(edit, 0);
    EXPECT_EQ(focus, edit);
    EXPECT_EQ(owner, owner_);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(visible);
}

TEST_F(PromptTest, ThePromptIsCentredOnTheScreen) {
    Protect("1");
    RECT r{};
    Probe(100, [&] { GetWindowRect(ActiveDialog(), &r); });
    Script("+200 key escape\n");
    EXPECT_EQ(Wake(), 0);
    const int16_t width = static_cast<int16_t>(r.right - r.left);
    const int16_t height = static_cast<int16_t>(r.bottom - r.top);
    ASSERT_GT(width, 0);
    // Halving the negated width drops the fraction toward zero: a width of 275 gives -137 and a
    // left edge of 183. Writing the expectation in this form keeps it right for odd sizes as well.
    EXPECT_EQ(r.left, 320 + (-width) / 2);
    EXPECT_EQ(r.top, 240 + (-height) / 2);
}

// A screen of two monitors side by side, 3840 x 1080; the back end names the right one.
class PromptOnMonitorTest : public PromptTest {
protected:
    PromptOnMonitorTest() {
        // Set in the constructor because SetUp already creates the back end with these sizes.
        screenWidth_ = 3840;
        screenHeight_ = 1080;
    }
    void SetUp() override {
        // Has to come first, since backend_ points to nothing until the base has started the
        // platform.
        PromptTest::SetUp();
        backend_->SetDialogArea(RECT{1920, 0, 3840, 1080});
    }
};

// Centred on that monitor with the screen's arithmetic, offset by the monitor's origin; the
// notice, placed from its owner the prompt, stands on that monitor too; the saver window still
// spans the whole screen.
TEST_F(PromptOnMonitorTest, ThePromptAndTheNoticeStandOnTheNamedMonitor) {
    Protect("1");
    StorePassword("geheim");
    Seen seen;
    RECT prompt{}, notice{};
    // Runs beside the probe that Attempt queues for the same time, and while the prompt is still
    // the active dialog.
    Probe(250, [&] { GetWindowRect(ActiveDialog(), &prompt); });
    Probe(500, [&] { GetWindowRect(ActiveDialog(), &notice); });
    EXPECT_EQ(Attempt("falsch", true, seen), 0);
    ASSERT_NE(seen.notice, 0);
    const int16_t width = static_cast<int16_t>(prompt.right - prompt.left);
    const int16_t height = static_cast<int16_t>(prompt.bottom - prompt.top);
    ASSERT_GT(width, 0);
    // The monitor is 1920 wide and begins at 1920, so its centre lies at 2880; vertically the
    // centre is 540.
    EXPECT_EQ(prompt.left, 1920 + 960 + (-width) / 2);
    EXPECT_EQ(prompt.top, 540 + (-height) / 2);
    for (const RECT& r : {prompt, notice}) {
        EXPECT_GE(r.left, 1920);
        EXPECT_LE(r.right, 3840);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.bottom, 1080);
    }
    EXPECT_NE(notice.left, prompt.left);  // the notice's own rectangle was seen, not the prompt's
    RECT owner{};
    GetWindowRect(owner_, &owner);
    EXPECT_EQ(owner.right - owner.left, 3840);
}

// What the platform hands on of the back end's monitor: never a place off the screen.
TEST_F(PromptOnMonitorTest, TheDialogAreaIsTheMonitorOnTheScreen) {
    // The named area is cut to the screen of 3840 by 1080, so 3000 to 5000 across becomes 3000 to
    // 3840. If nothing with a width remains, the whole screen takes its place, so a caller gets a
    // usable rectangle either way.
    const struct {
        RECT told;
        RECT area;
    } cases[] = {
        {RECT{1920, 0, 3840, 1080}, RECT{1920, 0, 3840, 1080}},
        {RECT{}, RECT{0, 0, 3840, 1080}},                        // none named: the whole screen
        {RECT{3000, 500, 5000, 1500}, RECT{3000, 500, 3840, 1080}},  // partly off: what is on it
        {RECT{4000, 0, 5920, 1080}, RECT{0, 0, 3840, 1080}},     // wholly off: the whole screen
        {RECT{100, 100, 100, 900}, RECT{0, 0, 3840, 1080}},      // no width
    };
    for (const auto& c : cases) {
        backend_->SetDialogArea(c.told);
        RECT got{};
        GetDialogArea(&got);
        EXPECT_EQ(got.left, c.area.left) << c.told.left << "," << c.told.top;
        EXPECT_EQ(got.top, c.area.top);
        EXPECT_EQ(got.right, c.area.right);
        EXPECT_EQ(got.bottom, c.area.bottom);
    }
}

TEST_F(PromptTest, CentringHalvesTowardZero) {
    // A window 275 wide on a screen 640 wide goes to 320 - 137 = 183 (not 182); 101 high on 480
    // goes to 240 - 50 = 190 (not 189).
    HWND window = CreateWindowEx(0, "PasswordTestOwner", "", WS_POPUP | WS_CAPTION | WS_SYSMENU, 5, 7, 275, 101,
                                 owner_, 0, kInstance, nullptr);
    ASSERT_NE(window, 0);
    // A plain window stands in place of the dialog so that its size can be chosen: both sides are
    // odd, and only then does the direction of rounding show.
    EXPECT_EQ(DLGGETPASSWORD(window, WM_INITDIALOG, 0, 0), TRUE);
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 183);
    EXPECT_EQ(r.top, 190);
    EXPECT_EQ(r.right - r.left, 275);
    EXPECT_EQ(r.bottom - r.top, 101);
    // The window was created without the visible style, so it is the handling of WM_INITDIALOG
    // that showed it.
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(TextOf(window), SaverTitle);
}

TEST_F(PromptTest, TheEntryTakesAtMostTwentyCharacters) {
    Protect("1");
    StorePassword("abcdefghijklmnopqrst");
    int length = -1;
    Script("+100 text abcdefghijklmnopqrstuvwxy\n+100 key return\n");
    Probe(150, [&] { length = GetWindowTextLength(GetDlgItem(ActiveDialog(), kEntryEdit)); });
    // The stored password is exactly the first twenty of the 25 letters typed, so the check can
    // pass only if the edit dropped the rest.
    EXPECT_EQ(Wake(), 1) << "the five extra characters never reached the edit";
    EXPECT_EQ(length, 20);
}

TEST_F(PromptTest, AChangedFlagCountsAtTheNextAttempt) {
    // The flag is changed between calls within one run, in both directions, so a value remembered
    // from an earlier call would fail here.
    Protect("0");
    EXPECT_EQ(Wake(), 1);
    Protect("1");
    Script("+100 key escape\n");
    g_dialogMessages = 0;
    EXPECT_EQ(Wake(), 0);
    EXPECT_GT(g_dialogMessages, 0);
    Protect("0");
    EXPECT_EQ(Wake(), 1);
}

// Under a locker its reading of the protection at the start holds, and the typed text goes to it:
// the profile, whatever it says now, is not consulted.
TEST_F(PromptTest, UnderALockerTheLockersWordDecides) {
    std::vector<std::string> asked;
    // Installs an authority with a fixed reading of the protection, a fixed verdict and a text for
    // the notice. The verdict and the text are captured by value because the callbacks are used
    // after this lambda has returned; only the list of entries is shared.
    auto locker = [&](bool protectedOn, bool accepts, std::string says = "") {
        win::port::SetLockAuthority(win::port::LockAuthority{protectedOn,
                                                             [&asked, accepts](const char* typed) {
                                                                 asked.push_back(typed);
                                                                 return accepts;
                                                             },
                                                             [says] { return says; }});
    };
    StorePassword("geheim");
    Protect("1");
    locker(false, false);
    EXPECT_EQ(Wake(), 1) << "the locker read no protection at the start";
    EXPECT_EQ(g_dialogMessages, 0);
    Protect("0");
    // The profile now says off and the locker on, the reverse of the step before, so each of the
    // two calls shows the locker winning.
    locker(true, false);
    Seen seen;
    EXPECT_EQ(Attempt("geheim", true, seen), 0) << "the locker refused: the stored form does not count";
    EXPECT_NE(seen.notice, 0);
    const std::string wrongPassword = seen.noticeText;
    // The 18 characters cover the first sentence only; an empty text from the locker leaves the
    // module's own message in the notice.
    EXPECT_EQ(wrongPassword.substr(0, 18), "Falsches Kennwort!");
    // What the locker's check said (PAM's word on a locked account) stands in its place.
    locker(true, false, "Konto gesperrt \x96 noch 5 Minuten");
    Seen said;
    EXPECT_EQ(Attempt("x", true, said), 0);
    EXPECT_EQ(said.noticeText, "Konto gesperrt \x96 noch 5 Minuten");
    locker(true, true);
    EXPECT_EQ(Attempt("falsch", false), 1) << "the locker accepted";
    // The locker gets each entry as typed, in lower case and not in its stored form, and once per
    // attempt. The first call adds nothing because no prompt was shown.
    EXPECT_EQ(asked, (std::vector<std::string>{"geheim", "x", "falsch"}));
    // The authority has to be taken out before the test ends, since its callback holds a reference
    // to the local list.
    win::port::SetLockAuthority(std::nullopt);
}

TEST_F(PromptTest, ThePromptSwallowsTheCommandsThatCloseOrSwitch) {
    Protect("1");
    struct Row {
        WPARAM command;
        bool ownHandle;  // the result is the prompt's handle rather than TRUE
    };
    const Row rows[] = {{SC_CLOSE, false},     {SC_TASKLIST, false},  {SC_HOTKEY, false},
                        {SC_NEXTWINDOW, true}, {SC_PREVWINDOW, true}};
    std::vector<LRESULT> results;
    std::vector<bool> stillUp;
    HWND prompt = 0;
    Probe(100, [&] {
        prompt = ActiveDialog();
        for (const Row& row : rows) {
            // Sent and not posted, so the procedure's answer comes back at once and the prompt can
            // be looked at after each single command.
            results.push_back(SendMessage(prompt, WM_SYSCOMMAND, row.command, 0));
            stillUp.push_back(IsWindow(prompt) && IsWindowVisible(prompt));
        }
        // Posted, as the dialog manager's own system menu would: the loop must not end on them.
        for (const Row& row : rows) PostMessage(prompt, WM_SYSCOMMAND, row.command, 0);
    });
    bool upAfterPosts = false;
    Probe(200, [&] { upAfterPosts = ActiveDialog() == prompt; });
    Script("+300 key escape\n");
    EXPECT_EQ(Wake(), 0);
    // Ends the test if the probe did not run, before the loop below indexes the results.
    ASSERT_EQ(results.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        // The answer passes through a BOOL, so the expected handle is converted to the same type
        // before the comparison.
        const LRESULT expected = rows[i].ownHandle ? static_cast<BOOL>(prompt) : TRUE;
        EXPECT_EQ(results[i], expected) << std::hex << rows[i].command;
        EXPECT_TRUE(stillUp[i]) << std::hex << rows[i].command;
    }
    EXPECT_TRUE(upAfterPosts);
}

TEST_F(PromptTest, OtherCommandsAndHelpAreLeftAlone) {
    EXPECT_EQ(DLGGETPASSWORD(owner_, WM_SYSCOMMAND, SC_RESTORE, 0), FALSE);
    EXPECT_EQ(DLGGETPASSWORD(owner_, WM_SYSCOMMAND, SC_SCREENSAVE, 0), FALSE);
    // The low four bits are not masked off before the comparison, so SC_CLOSE with one of them set
    // counts as some other command.
    EXPECT_EQ(DLGGETPASSWORD(owner_, WM_SYSCOMMAND, SC_CLOSE | 0x0001, 0), FALSE) << "compared as a whole";
    EXPECT_EQ(DLGGETPASSWORD(owner_, WM_COMMAND, 3, 0), FALSE);
    // The prompt swallows this command but the notice lets it through, which is why Close in the
    // system menu can end a notice.
    EXPECT_EQ(DLGINVALIDPASSWORD(owner_, WM_SYSCOMMAND, SC_CLOSE, 0), FALSE);
    EXPECT_EQ(DLGINVALIDPASSWORD(owner_, WM_SYSCOMMAND, SC_RESTORE, 0), FALSE);
    const UINT help = RegisterWindowMessage(SaverSection);
    ASSERT_NE(help, 0);
    EXPECT_EQ(DLGGETPASSWORD(owner_, help, 0, 0), FALSE);
    EXPECT_EQ(DLGINVALIDPASSWORD(owner_, help, 0, 0), FALSE);
}

TEST_F(PromptTest, DeactivationIsHeldOnlyWhileNoNoticeRuns) {
    const UINT messages[] = {WM_ACTIVATE, WM_ACTIVATEAPP, WM_NCACTIVATE};
    for (UINT message : messages) {
        for (WORD showing : {0, 1}) {
            for (WPARAM active : {0, 1, 2}) {
                NoticeShowing = showing;
                // Only wParam 0, the message for losing the activation, is held back, and only
                // with no notice up: the notice has to be able to take the activation from the
                // prompt. The values 1 and 2 both mean becoming active.
                const BOOL expected = active == 0 && showing == 0 ? TRUE : FALSE;
                EXPECT_EQ(DLGGETPASSWORD(owner_, message, active, 0), expected)
                    << std::hex << message << " wParam " << active << " notice " << showing;
            }
        }
    }
    // The notice holds only its caption, until a command ends it.
    for (WORD closing : {0, 1}) {
        for (WPARAM active : {0, 1}) {
            NoticeClosing = closing;
            // Once a command has set NoticeClosing, the caption is released too, so that the
            // notice can go. The other two messages are passed on whatever the flag says.
            EXPECT_EQ(DLGINVALIDPASSWORD(owner_, WM_NCACTIVATE, active, 0), active == 0 && closing == 0 ? TRUE : FALSE);
            EXPECT_EQ(DLGINVALIDPASSWORD(owner_, WM_ACTIVATE, active, 0), FALSE);
            EXPECT_EQ(DLGINVALIDPASSWORD(owner_, WM_ACTIVATEAPP, active, 0), FALSE);
        }
    }
}

TEST_F(PromptTest, WhileTheNoticeRunsThePromptYieldsAndTheNoticeSwallows) {
    Protect("1");
    StorePassword("geheim");
    HWND prompt = 0, notice = 0;
    // Starts at -1 because the expected answer is 0, which an unrun probe would otherwise seem to
    // deliver.
    BOOL promptNext = -1;
    LRESULT noticeNext = 0, noticePrev = 0, noticeTask = 0, noticeHot = 0;
    bool noticeUp = false, promptUp = false;
    Script("+100 text falsch\n");
    Probe(150, [&] { prompt = ActiveDialog(); });
    Script("+200 key return\n");
    Probe(300, [&] {
        notice = ActiveDialog();
        // Calls the procedure itself, so the answer is its own and not that of the default
        // handling. With no notice up, the same command returns the prompt's handle.
        promptNext = DLGGETPASSWORD(prompt, WM_SYSCOMMAND, SC_NEXTWINDOW, 0);
        noticeNext = SendMessage(notice, WM_SYSCOMMAND, SC_NEXTWINDOW, 0);
        noticePrev = SendMessage(notice, WM_SYSCOMMAND, SC_PREVWINDOW, 0);
        noticeTask = SendMessage(notice, WM_SYSCOMMAND, SC_TASKLIST, 0);
        noticeHot = SendMessage(notice, WM_SYSCOMMAND, SC_HOTKEY, 0);
        noticeUp = ActiveDialog() == notice;
        promptUp = IsWindow(prompt);
        // Nothing else is scripted to end the notice, so without this Enter it would stay up.
        Script("+10 key return\n");
    });
    EXPECT_EQ(Wake(), 0);
    ASSERT_NE(notice, 0);
    ASSERT_NE(notice, prompt);
    EXPECT_EQ(promptNext, 0);
    EXPECT_EQ(noticeNext, static_cast<BOOL>(notice));
    EXPECT_EQ(noticePrev, static_cast<BOOL>(notice));
    EXPECT_EQ(noticeTask, TRUE);
    EXPECT_EQ(noticeHot, TRUE);
    EXPECT_TRUE(noticeUp);
    EXPECT_TRUE(promptUp);
}

TEST_F(PromptTest, HelpRequestsChangeNothing) {
    Protect("1");
    StorePassword("geheim");
    HelpMessage = RegisterWindowMessage(SaverSection);
    HWND prompt = 0;
    bool promptUp = false;
    Probe(100, [&] {
        prompt = ActiveDialog();
        // Posted, so it travels through the prompt's own loop as a real request would. The
        // password typed afterwards is still accepted.
        PostMessage(prompt, HelpMessage, 0, 0);
    });
    Probe(150, [&] { promptUp = ActiveDialog() == prompt; });
    Script("+200 text geheim\n+100 key return\n");
    EXPECT_EQ(Wake(), 1);
    EXPECT_TRUE(promptUp);
}

TEST_F(PromptTest, ADeactivationLeavesThePromptWaitingForItsEntry) {
    Protect("1");
    StorePassword("geheim");
    HWND prompt = 0;
    bool promptUp = false;
    Probe(50, [&] { prompt = ActiveDialog(); });
    // The activation is lost at 100 and comes back at 150. The look at 200 comes after both, and
    // the typing at 300 shows that the edit still receives keys.
    Script("+100 deactivate\n+50 activate\n");
    Probe(200, [&] { promptUp = IsWindow(prompt) && IsWindowVisible(prompt); });
    Script("+300 text geheim\n+100 key return\n");
    EXPECT_EQ(Wake(), 1);
    EXPECT_TRUE(promptUp);
}

TEST_F(PromptTest, FailuresOfThePlatformRefuseSilently) {
    Protect("1");
    win::port::SetProcInstancesAvailable(false);
    EXPECT_EQ(Wake(), 0) << "no procedure instance for the prompt";
    EXPECT_EQ(g_dialogMessages, 0);
    // Switched back on so that the next failure is tested by itself.
    win::port::SetProcInstancesAvailable(true);

    win::port::SetDialogTemplates(nullptr, 0);
    EXPECT_EQ(Wake(), 0) << "the prompt cannot be created";
    EXPECT_EQ(g_dialogMessages, 0);
    // Brings the dialog templates back; the last part below needs a prompt that can be created.
    resources::Install();

    // Without an instance for the notice the wrong entry still ends the prompt with a refusal.
    StorePassword("geheim");
    Script("100 text falsch\n200 key return\n400 key return\n");  // the last would end a notice
    // At 150 the prompt is already up with its own instance, so the failure hits the notice alone,
    // which Enter asks for at 200.
    Probe(150, [] { win::port::SetProcInstancesAvailable(false); });
    EXPECT_EQ(Wake(), 0);
    win::port::SetProcInstancesAvailable(true);
    // The two failed calls above opened nothing, so the single entry is the prompt of this last
    // part.
    EXPECT_EQ(g_dialogsSeen.size(), 1u) << "the prompt only";
    EXPECT_EQ(NoticeShowing, 0);
}

// The stored form that the end-to-end run writes into its profile for the password "geheim".
TEST(StoredFormForTheEndToEndRun, Geheim) { EXPECT_EQ(StoredForm("geheim"), "GEHEIH"); }

}  // namespace
