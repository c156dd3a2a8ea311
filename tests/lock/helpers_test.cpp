// Where the program finds its helpers: beside its own file first, then in the package's folder;
// a helper in neither is one line naming both places.
#include "lock/helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class HelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "korvane-helpers-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        fs::create_directories(root_ + "/bin");
        fs::create_directories(root_ + "/libexec");
    }
    void TearDown() override { fs::remove_all(root_); }
    // The content does not matter, only the mode. chmod sets it once the file is closed, because
    // the mode given at creation is cut by the umask.
    void Put(const std::string& path, mode_t mode) {
        std::ofstream(root_ + "/" + path) << "#!/bin/sh\n";
        chmod((root_ + "/" + path).c_str(), mode);
    }
    // The program's own file is never created: only its folder counts, so the search must work
    // from the path alone.
    std::string Find(std::string& error) {
        return lock::FindHelper("korvane-locker", root_ + "/bin/korvane-bitmap6", root_ + "/libexec", error);
    }
    std::string root_;
};

TEST_F(HelpersTest, BesideTheProgramFirstThenThePackagesFolder) {
    const struct {
        // What stands beside the program: "file", "dir", or nullptr for nothing. besideMode is
        // applied only to a file.
        const char* beside;     // mode of bin/korvane-locker, 0: none
        mode_t besideMode;
        mode_t packageMode;     // mode of libexec/korvane-locker, 0: none
        const char* found;      // relative to the root; nullptr: missing
    } cases[] = {
        {"file", 0755, 0755, "bin/korvane-locker"},
        {"file", 0755, 0, "bin/korvane-locker"},
        {nullptr, 0, 0755, "libexec/korvane-locker"},
        {"file", 0644, 0755, "libexec/korvane-locker"},  // not runnable beside: the package's
        {"dir", 0755, 0755, "libexec/korvane-locker"},   // a folder of that name is no helper
        {nullptr, 0, 0644, nullptr},
        {nullptr, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.beside ? c.beside : "none") << " " << c.besideMode << " "
                                          << c.packageMode);
        // remove_all also takes a folder, which the "dir" row leaves behind. Both places are
        // emptied so that no row finds the helper of the one before.
        fs::remove_all(root_ + "/bin/korvane-locker");
        fs::remove_all(root_ + "/libexec/korvane-locker");
        // A folder normally carries execute bits too, so a check of those alone would take it for
        // a runnable helper.
        if (c.beside && std::string(c.beside) == "dir") fs::create_directories(root_ + "/bin/korvane-locker");
        else if (c.beside) Put("bin/korvane-locker", c.besideMode);
        if (c.packageMode) Put("libexec/korvane-locker", c.packageMode);
        std::string error;
        const std::string found = Find(error);
        if (c.found) {
            EXPECT_EQ(found, root_ + "/" + c.found);
            continue;
        }
        // A miss is an empty path plus an error naming both places, even when a file was there but
        // not runnable, as with packageMode 0644.
        EXPECT_EQ(found, "");
        EXPECT_NE(error.find(root_ + "/bin/korvane-locker"), std::string::npos) << error;
        EXPECT_NE(error.find(root_ + "/libexec/korvane-locker"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST_F(HelpersTest, TheProgramKnowsItsOwnFile) {
    const std::string self = lock::OwnFile();
    ASSERT_FALSE(self.empty());
    // This is the name of the test binary, so renaming that breaks the check.
    EXPECT_EQ(fs::path(self).filename(), "korvane_tests");
}

}  // namespace
