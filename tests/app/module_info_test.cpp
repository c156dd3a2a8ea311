// The module's outside face: the definition the packaging files are generated from, with every
// export naming the procedure that the rest of the module really uses under that name.
#include <gtest/gtest.h>

#include <sstream>

#include "app/module_info.h"
#include "app/options.h"
#include "module/host/host.h"
#include "module/password/password.h"
#include "module/resources/resources.h"
#include "module/saver/saver.h"
#include "module/spinarrow/spinarrow.h"

namespace app {
namespace {

// Brings procedures of different signatures to one pointer type, so that they can stand in one
// table and be compared with the exports. The result serves for comparison here; calling through
// it would need a cast back to the real signature.
template <typename Procedure>
win::FARPROC Address(Procedure p) {
    return reinterpret_cast<win::FARPROC>(p);
}

// The table is written in ordinal order, since entry i is held against ordinal i + 1:
// SCREENSAVERPROC is 1 and ABOUTDLGPROC is 8. Moving a row therefore changes what the test
// demands, not just how it reads.
TEST(ModuleDefinition, ExportsAreTheEightProceduresByOrdinal) {
    const struct {
        const char* name;
        win::FARPROC procedure;
    } expected[] = {
        {"SCREENSAVERPROC", Address(&SCREENSAVERPROC)},
        {"SCREENSAVERCONFIGUREDIALOG", Address(&SCREENSAVERCONFIGUREDIALOG)},
        {"ARROWCONTROLPROC", Address(&ARROWCONTROLPROC)},
        {"DLGCHANGEPASSWORD", Address(&DLGCHANGEPASSWORD)},
        {"DLGGETPASSWORD", Address(&DLGGETPASSWORD)},
        {"DLGINVALIDPASSWORD", Address(&DLGINVALIDPASSWORD)},
        {"HELPMESSAGEFILTERHOOKFUNCTION", Address(&HELPMESSAGEFILTERHOOKFUNCTION)},
        {"ABOUTDLGPROC", Address(&ABOUTDLGPROC)},
    };
    const resources::ModuleDefinition& m = resources::Module();
    // This must stop the test on a mismatch, because the loop runs to m.exportCount and would
    // otherwise index past the end of the expected table.
    ASSERT_EQ(m.exportCount, std::size(expected));
    for (size_t i = 0; i < m.exportCount; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(m.exports[i].ordinal, i + 1);
        EXPECT_STREQ(m.exports[i].name, expected[i].name);
        EXPECT_EQ(m.exports[i].procedure, expected[i].procedure);
    }
}

TEST(ModuleDefinition, NamesValuesAndTheLabelUsersSee) {
    const resources::ModuleDefinition& m = resources::Module();
    EXPECT_STREQ(m.name, "KORVANE-SCRNSAVE");
    EXPECT_STREQ(m.description, "SCRNSAVE :Korvane Bitmap 6");
    EXPECT_EQ(resources::ModuleLabel(), "Korvane Bitmap 6");
    EXPECT_EQ(m.heapSize, 4000);
    EXPECT_EQ(m.stackSize, 5000);
    EXPECT_EQ(m.icon, resources::kIconId);
    // The icons are installed before the lookup, so that the check covers the id the definition
    // names together with the set that gets installed.
    resources::InstallIcons();
    EXPECT_NE(win::port::FindIcon(m.icon), nullptr) << "the class icon exists";
}

TEST(ModuleInfo, OneLinePerItemThenTheExports) {
    const std::string text = ModuleInfoText();
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Nine item lines come first, so ordinal n stands at index 8 + n: ordinal 1 at 9 and ordinal 8
    // at 16. The count is asserted because the fixed indexes below would run past a shorter
    // vector.
    ASSERT_EQ(lines.size(), 9u + 8u) << text;
    EXPECT_EQ(lines[0], "name KORVANE-SCRNSAVE");
    EXPECT_EQ(lines[1], "description SCRNSAVE :Korvane Bitmap 6");
    EXPECT_EQ(lines[2], "label Korvane Bitmap 6");
    EXPECT_EQ(lines[6], "heapsize 4000");
    EXPECT_EQ(lines[7], "stacksize 5000");
    EXPECT_EQ(lines[8], "icon 100");
    EXPECT_EQ(lines[9], "@1 SCREENSAVERPROC");
    EXPECT_EQ(lines[16], "@8 ABOUTDLGPROC");
    // getline gives the same lines with or without a final newline, so the ending needs its own
    // check.
    EXPECT_EQ(text.back(), '\n');
}

TEST(ModuleInfo, TheOptionPrintsItAndEndsWithZero) {
    // Parsing ends at --module-info: the unknown option behind it is not reported, and the
    // headless "/s" is not refused for lacking an end.
    ParseOutcome r = ParseOptions({"/s", "--module-info", "--bogus"}, false);
    EXPECT_FALSE(r.run);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, ModuleInfoText());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ParseOptions({"--module-info=man"}, false).exitCode, 2);
}

}  // namespace
}  // namespace app
