// The folder of the previous-instance claims: in the runtime folder, else in the profile folder,
// named after the lock file; none without a lock file's name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/port.h"
#include "tests/kernel/temp_profile.h"
#include "tests/suite/saved_environment.h"

using namespace win;

namespace {

class InstanceFolder : public TempProfile {
protected:
    SavedEnvironment environment_{"XDG_RUNTIME_DIR"};
};

TEST_F(InstanceFolder, IsInTheRuntimeFolderElseInTheProfileFolder) {
    setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
    EXPECT_EQ(port::InstanceClaimFolder(), root_ + "/korvane-scrnsave");
    EXPECT_FALSE(Exists(dir_));  // the profile folder is not needed then

    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(port::InstanceClaimFolder(), dir_ + "/korvane-scrnsave");
    EXPECT_EQ(ModeOf(dir_), 0700u);
}

TEST_F(InstanceFolder, NoneWithoutALockName) {
    setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
    port::SetProgramNames({.profileFolder = "korvane", .profileDirVariable = "", .lockFile = ""});
    EXPECT_EQ(port::InstanceClaimFolder(), "");
}

}  // namespace
