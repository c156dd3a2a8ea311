// The back-end table: names find their rows, every kind has one, and a machine without a display
// still has a back end to run on.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/backends.h"

namespace {

using namespace app;

TEST(Backends, EachRowIsFoundByNameAndKind) {
    std::set<std::string> names;
    for (const BackendRow& row : Backends()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(names.insert(row.name).second) << "names are unique";
        EXPECT_EQ(FindBackend(row.name), &row);
        EXPECT_EQ(&BackendOf(row.kind), &row);
        ASSERT_NE(row.unavailable, nullptr);
        ASSERT_NE(row.open, nullptr);
    }
    EXPECT_EQ(FindBackend("X11"), nullptr) << "names are exact";
    EXPECT_EQ(FindBackend(""), nullptr);
}

TEST(Backends, TheDefaultIsTheFirstThatCanRunHere) {
    struct Case {
        bool haveDisplay;
        const char* name;
    };
    for (const Case& c : {Case{true, "x11"}, Case{false, "headless"}}) {
        const Environment here{c.haveDisplay};
        EXPECT_STREQ(DefaultBackend(here).name, c.name);
        EXPECT_EQ(DefaultBackend(here).unavailable(here), nullptr);
    }
    EXPECT_STREQ(BackendOf(BackendKind::X11).unavailable(Environment{false}), "no display to open ($DISPLAY is not set)");
    EXPECT_EQ(BackendNames(), "x11 or headless");
}

}  // namespace
