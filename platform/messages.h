// The program's own messages to its user (standard error, standard output): English in the
// source, shown in the run's language through the translator the program installs. Every layer
// may say something, so this sits at the bottom; the catalogs are read above.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace win {

// Gives the text to show for an English message, or null for the English one.
using MessageTranslator = const char* (*)(const char* english);
void SetMessageTranslator(MessageTranslator translator);

// One message in the run's language. Its argument is one string literal, so that the catalogs'
// check finds every message (tests/app/messages_check.py).
const char* Tr(const char* english);

// `text` with each {N} (1 to 9) replaced by the Nth of `values`: a translation may put them in
// another order. A {N} without its value stays as written.
std::string Fill(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace win
