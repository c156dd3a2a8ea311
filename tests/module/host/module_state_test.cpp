// One call puts every module variable back as the module was loaded, whatever a run left behind.
#include <gtest/gtest.h>

#include "module/host/host.h"
#include "module/common/module_state.h"
#include "module/password/password.h"
#include "module/saver/saver.h"
#include "module/spinarrow/spinarrow.h"

namespace {

TEST(ModuleState, ResetRestoresEachFoldersInitialValues) {
    IntroKind = 3;                  // saver/: not chosen is 60825, not 0
    BandTop = -25536;
    SaverSection[0] = 'X';
    NoticeShowing = 1;              // password/
    CurrentStoredPassword[0] = 'p';
    SaverWindow = 0x40;             // host/
    WakeCheckActive = 1;
    SpinInvertedHalf = SPIN_UPPER_HALF;  // spinarrow/: starts at no half, not 0
    SpinUpperHalf = {1, 2, 3, 4};

    ResetModuleState();

    EXPECT_EQ(IntroKind, 60825);
    EXPECT_EQ(BandTop, 0);
    EXPECT_EQ(SaverSection[0], '\0');
    EXPECT_EQ(NoticeShowing, 0);
    EXPECT_EQ(CurrentStoredPassword[0], '\0');
    EXPECT_EQ(SaverWindow, 0);
    EXPECT_EQ(WakeCheckActive, 0);
    EXPECT_EQ(SpinInvertedHalf, SPIN_NO_HALF);
    EXPECT_EQ(SpinUpperHalf.right, 0);
}

}  // namespace
