// LoadString over an installed table, and the module's own table checked against its texts as a
// reader writes them (UTF-8 here, converted), so that a wrong escape shows up.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "platform/kernel.h"
#include "platform/port.h"
#include "module/resources/resources.h"

using namespace win;

namespace {

// The few non-ASCII letters the texts use, from UTF-8 to Windows-1252.
std::string ToAnsi(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += char(b);
            continue;
        }
        // In UTF-8 the letters U+00C0 to U+00FF are 0xC3 and one continuation byte; Windows-1252
        // has them at their code point. So ü, C3 BC, becomes 0x40 + 0xBC = 0xFC. A different lead
        // byte only records a failure, and the loop goes on.
        EXPECT_EQ(b, 0xC3) << "only Latin-1 letters expected";
        out += char(0x40 + static_cast<unsigned char>(utf8[++i]));
    }
    return out;
}

// The buffer is one byte longer than LoadString is told and filled with '#', so a text left
// without its terminator makes lstrlen exceed the returned count.
std::string Load(UINT id, int16_t size = 256) {
    std::string buf(static_cast<size_t>(size) + 1, '#');
    const int16_t n = LoadString(0, id, buf.data(), size);
    EXPECT_EQ(n, lstrlen(buf.c_str()));
    return buf.substr(0, static_cast<size_t>(n));
}

TEST(LoadString, CutsAtSizeMinusOneAndReportsMissing) {
    const port::StringEntry table[] = {{7, "Kennwort"}, {8, ""}};
    port::SetStringTable(table, std::size(table));
    EXPECT_EQ(Load(7), "Kennwort");
    // Size 5 leaves room for four letters and the terminator, size 1 for the terminator alone.
    EXPECT_EQ(Load(7, 5), "Kenn");
    EXPECT_EQ(Load(7, 1), "");
    EXPECT_EQ(Load(8), "");

    // The old contents show that a missing id also empties the buffer.
    char buf[4] = "abc";
    EXPECT_EQ(LoadString(0, 9, buf, sizeof buf), 0);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(LoadString(0, 7, buf, 0), 0);
    EXPECT_EQ(buf[0], 0);  // size 0: nothing written
}

TEST(LoadString, NothingInstalledReadsAsMissing) { EXPECT_EQ(Load(1000), ""); }

TEST(ModuleStrings, TableHoldsTheTextsInWindows1252) {
    resources::InstallStrings();
    const std::pair<UINT, const char*> expected[] = {
        {1000, "PWProtected"},
        {1001, "control.ini"},
        {1002, "ScreenSaver"},
        {1003, "Password"},
        {1004, "Das neue Kennwort und die Kontrolleingabe stimmen nicht überein.\n\nVersuchen Sie es erneut."},
        {1005, "Ändere Kennwort..."},
        {1006, "Das alte Kennwort stimmt nicht.\n\nPrüfen Sie die Eingabe und versuchen Sie es erneut."},
        {1007, "Screen Saver.Korvane Dur6"},
    };
    for (const auto& [id, text] : expected) EXPECT_EQ(Load(id, 256), ToAnsi(text)) << id;
    // The ids just outside 1000 to 1007 must read as missing.
    EXPECT_EQ(Load(999), "");
    EXPECT_EQ(Load(1008), "");
}

TEST(ModuleStrings, EveryTextFitsItsBuffer) {
    resources::InstallStrings();
    // Capacities count the terminator, hence the strict less-than below: 13 for id 1001 allows
    // twelve characters, and control.ini has eleven.
    const std::pair<UINT, size_t> capacity[] = {{1000, 22}, {1001, 13}, {1002, 22}, {1003, 16},
                                                {1004, 255}, {1005, 30}, {1006, 255}, {1007, 40}};
    for (const auto& [id, cap] : capacity) {
        // Read with far more room than any capacity, so that an overlong text shows its real
        // length instead of being cut to fit.
        const std::string full = Load(id, 1024);
        EXPECT_LT(full.size(), cap) << id;
        EXPECT_EQ(Load(id, static_cast<int16_t>(cap)), full) << id;
    }
}

}  // namespace
