// The locker's messages in the language the program chose. The locker reads no catalog: the
// program names the language in the environment it starts the locker with, and the German texts
// are po/de.po's, compiled into the locker at build time.
#pragma once

namespace lock {

// "de" for German; anything else, or nothing, leaves the messages as written (English).
constexpr char kLanguageVariable[] = "KORVANE_LOCKER_LANGUAGE";

// The German text of one of the program's messages, or null where de.po has none.
const char* GermanMessage(const char* english);

// Once, at the locker's start: German messages when the variable says so. The variable is removed
// either way, so that the saver processes choose their language as every run does.
void UseLanguageFromProgram();

}  // namespace lock
