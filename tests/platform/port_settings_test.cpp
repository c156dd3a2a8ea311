// port::ResetSettings: whatever the start-up code or a test set through port.h, afterwards the
// platform behaves as in a process that set nothing, and a run that is going on goes on.
#include <gtest/gtest.h>

#include <memory>

#include "platform/api.h"
#include "platform/backend/headless/headless.h"
#include "platform/port.h"

namespace {

using namespace win;

// File scope because the window procedure is a plain function and can't capture a local of the
// test.
int userMessages = 0;
LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) ++userMessages;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(PortSettings, ResetLeavesNoSettingBehind) {
    port::Start(std::make_unique<backend::HeadlessBackend>(64, 48));
    WNDCLASS wc;
    wc.lpfnWndProc = &PlainProc;
    wc.lpszClassName = "SettingsProbe";
    ASSERT_NE(RegisterClass(&wc), 0);
    const HWND window = CreateWindow("SettingsProbe", "", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, 0, 0, 1, nullptr);
    ASSERT_NE(window, 0);

    // The ids 5, 7 and 9 in these one-entry tables are the ones looked up again after the reset,
    // so a table that stayed would be found.
    static const port::StringEntry kStrings[] = {{5, "five"}};
    static const port::DialogItem kItems[] = {{"STATIC", 1, "", SS_LEFT, 0, 0, 10, 10}};
    static const port::DialogTemplate kTemplates[] = {{7, WS_POPUP, 0, 0, 20, 20, "", 8, "Arial", kItems, 1}};
    // Only the first row has text; the other 31 pointers are null, which is enough here because
    // the icon is looked up by id and not drawn.
    static const char* const kRows[32] = {"0"};
    static const port::IconTemplate kIcons[] = {{9, kRows}};
    int dispatched = 0, terminated = 0;
    port::SetStringTable(kStrings, 1);
    port::SetDialogTemplates(kTemplates, 1);
    port::SetIcons(kIcons, 1);
    port::ForceSeed(3);
    port::SetProcInstancesAvailable(false);
    port::SetRegisterWindowMessageFails(true);
    port::SetCreateBitmapFails(true);
    port::SetLockAuthority(port::LockAuthority{true, [](const char*) { return true; }, [] { return std::string("x"); }});
    port::SetProfileDir("/nowhere/profile");
    port::SetProgramNames({.profileFolder = "f", .profileDirVariable = "V", .lockFile = "l"});
    // Both handlers capture locals by reference, so a call after the reset shows up in counters
    // that are checked at the end.
    port::SetAfterDispatch([&](const MSG&) { ++dispatched; });
    port::SetTerminateHandler([&] { ++terminated; });

    // Called with the window still open and without a Stop, so the checks below cover both the
    // cleared settings and the surviving run.
    port::ResetSettings();

    ASSERT_TRUE(port::Started()) << "the run goes on";
    EXPECT_TRUE(IsWindow(window));
    char text[8] = "x";
    EXPECT_EQ(LoadString(1, 5, text, sizeof text), 0) << "string table";
    EXPECT_EQ(port::FindDialogTemplate(7), nullptr) << "dialog templates";
    EXPECT_EQ(port::FindIcon(9), nullptr) << "icons";
    // Seeding with 1 fixes the expected first number whatever was drawn before; a seed still
    // forced to 3 would give a different one.
    win::srand(1);
    EXPECT_EQ(win::rand(), 16838) << "forced seed";
    EXPECT_NE(MakeProcInstance(&PlainProc, 1), nullptr) << "procedure instances";
    EXPECT_NE(RegisterWindowMessage("Settings probe"), 0u) << "message registration";
    HDC dc = GetDC(window);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
    EXPECT_NE(bitmap, 0) << "bitmap failure";
    DeleteObject(bitmap);
    ReleaseDC(window, dc);
    EXPECT_EQ(LockerProtection(), -1) << "lock authority";
    // Filled beforehand, so the empty text below proves that the call cleared the buffer and did
    // not merely return 0.
    char said[8] = "left";
    EXPECT_EQ(LockerMessage(said, sizeof said), 0) << "the locker's message";
    EXPECT_STREQ(said, "");
    EXPECT_NE(port::ProfileDir(), "/nowhere/profile") << "profile folder";
    EXPECT_TRUE(port::GetProgramNames().profileFolder.empty()) << "program names";
    EXPECT_TRUE(port::GetProgramNames().lockFile.empty()) << "program names";
    // Zeroed so that exactly one message, the one posted next, accounts for the count of 1.
    userMessages = 0;
    PostMessage(window, WM_USER, 0, 0);
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    EXPECT_EQ(userMessages, 1);
    // The loop has just dispatched at least the posted message, so 0 means the observer is gone,
    // not that it had nothing to see.
    EXPECT_EQ(dispatched, 0) << "dispatch observer";
    // The headless input has run out: the run ends, by the quit message when no handler is set.
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(terminated, 0) << "terminate handler";
    port::Stop();
}

}  // namespace
