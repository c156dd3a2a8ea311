// The translator of the program's own messages and the filling in of their values.
#include "platform/messages.h"

#include <vector>

namespace win {

namespace {

MessageTranslator& Translator() {
    static MessageTranslator translator = nullptr;  // set once at start, before any message
    return translator;
}

}  // namespace

void SetMessageTranslator(MessageTranslator translator) { Translator() = translator; }

const char* Tr(const char* english) {
    const MessageTranslator translator = Translator();
    const char* shown = translator ? translator(english) : nullptr;
    return shown ? shown : english;
}

std::string Fill(std::string_view text, std::initializer_list<std::string_view> values) {
    const std::vector<std::string_view> value(values);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' && text[i + 2] == '}') {
            const size_t n = static_cast<size_t>(text[i + 1] - '1');
            if (n < value.size()) {
                out += value[n];
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace win
