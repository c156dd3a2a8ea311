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

TEST(Backends, TheDefaultIsTheFirstThatCanRunHereAndIsPreferred) {
    struct Case {
        Environment here;
        const char* name;
    };
    // display, compositor there, compositor preferred (no X session forced)
    for (const Case& c : {Case{{true, false, false}, "x11"}, Case{{false, false, false}, "headless"},
                          Case{{true, true, true}, "wayland"}, Case{{false, true, true}, "wayland"},
                          Case{{true, true, false}, "x11"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(DefaultBackend(c.here).name, c.name);
        EXPECT_EQ(DefaultBackend(c.here).unavailable(c.here), nullptr);
    }
    EXPECT_STREQ(BackendOf(BackendKind::X11).unavailable(Environment{}), "no display to open ($DISPLAY is not set)");
    EXPECT_STREQ(BackendOf(BackendKind::Wayland).unavailable(Environment{}),
                 "no compositor to connect to ($WAYLAND_DISPLAY is not set)");
    EXPECT_EQ(BackendOf(BackendKind::Wayland).unavailable(Environment{false, true, false}), nullptr)
        << "asked for by name, a compositor that is there can be used even from an X session";
    EXPECT_EQ(BackendNames(), "wayland, x11 or headless");
}

}  // namespace
