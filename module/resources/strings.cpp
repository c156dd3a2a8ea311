// The module's string table, in Windows-1252 bytes; the three messages are shown texts, the rest
// names of the settings, which no language changes. A literal is split after each escape whose next
// letter would otherwise be read as another hex digit ("\xFC" "berein").
#include <iterator>

#include "module/resources/resources.h"

namespace resources {

namespace {

const win::port::StringEntry kStrings[] = {
    {1000, "PWProtected"},
    {1001, "control.ini"},
    {1002, "ScreenSaver"},
    {1003, "Password"},
    {1004, "Das neue Kennwort und die Kontrolleingabe stimmen nicht \xFC" "berein.\n\nVersuchen Sie es erneut.", true},
    {1005, "\xC4" "ndere Kennwort...", true},
    {1006, "Das alte Kennwort stimmt nicht.\n\nPr\xFC" "fen Sie die Eingabe und versuchen Sie es erneut.", true},
    {1007, "Screen Saver.Korvane Dur6"},
};

}  // namespace

void InstallStrings() { win::port::SetStringTable(kStrings, std::size(kStrings)); }

}  // namespace resources
