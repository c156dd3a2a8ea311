// The input script of headless runs: one event per line, "TIME VERB ARGUMENTS". See docs/headless.md.
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/backend/headless/headless.h"
#include "platform/virtual_keys.h"

namespace win::backend {

namespace {

// Several names may stand for one key, so the table is read from name to code and not back.
struct KeyName {
    const char* name;
    uint16_t vk;
};

// KeyCode compares these names with a word it has already put in lower case, so an entry with a
// capital letter would never match. Names made of f and a digit do not get this far.
constexpr KeyName kKeyNames[] = {
    {"back", VK_BACK},     {"backspace", VK_BACK}, {"tab", VK_TAB},       {"return", VK_RETURN},
    {"enter", VK_RETURN},  {"shift", VK_SHIFT},    {"control", VK_CONTROL}, {"ctrl", VK_CONTROL},
    {"alt", VK_MENU},      {"menu", VK_MENU},      {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},
    {"space", VK_SPACE},   {"pageup", 0x21},       {"pagedown", 0x22},    {"end", VK_END},
    {"home", VK_HOME},     {"left", VK_LEFT},      {"up", VK_UP},         {"right", VK_RIGHT},
    {"down", VK_DOWN},     {"insert", 0x2D},       {"delete", VK_DELETE}, {"del", VK_DELETE},
};

// Joins the pieces of a message. (Appending, rather than chains of +, also keeps GCC 12's
// -Wrestrict false alarm on `"text" + std::string` away.)
template <typename... Parts>
std::string Cat(const Parts&... parts) {
    std::string out;
    (out.append(std::string_view(parts)), ...);
    return out;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // may hold.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The words are views into the line, not copies, so they live only as long as the line's
// characters do. Text depends on this to find where its argument starts.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        // White space at the end of a line leaves start equal to i, and the test then keeps an
        // empty word out. Parse relies on this when it looks at the first character of a word
        // without checking its size.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// An unsigned number in decimal or, with 0x, hexadecimal.
template <typename T>
bool Number(std::string_view word, T& value, int base = 10) {
    // "0x1F" becomes "1F" in base 16, which is 31. A bare "0x" is too short for this, is read as
    // decimal, stops at the x and fails the test for leftover characters. A caller that passes
    // base 16 itself gets no prefix handling.
    if (base == 10 && word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
        word.remove_prefix(2), base = 16;
    // from_chars would take a minus for a signed type. Refusing it here makes "--5" fail after
    // Coordinate has removed the first sign.
    if (word.empty() || word[0] == '-' || word[0] == '+') return false;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    // Both tests are needed: ec reports a value too large for T, and the end pointer catches
    // leftovers such as the "a" of "12a".
    return ec == std::errc() && end == word.data() + word.size();
}

// Turns one line at a time into events appended to the caller's list. Parse splits the line, lets
// Time fix the stamp, and hands over to the method for the verb, which checks the arguments before
// it calls Emit. A line that fails therefore adds no event. The clock carries over from line to
// line; the words are replaced with each call.
class LineParser {
public:
    LineParser(std::vector<ScriptedEvent>& out, uint64_t& clock) : out_(out), clock_(clock) {}

    // Returns an empty text on success, else what is wrong.
    std::string Parse(std::string_view line) {
        words_ = Words(line);
        // Blank lines and comments succeed without an event and leave the clock alone.
        if (words_.empty() || words_[0][0] == '#') return {};
        // The time has to be settled before the verb is handled, because Emit stamps the line's
        // events with at_.
        if (auto e = Time(words_[0]); !e.empty()) return e;
        if (words_.size() < 2) return "an event is missing after the time";
        std::string verb = Lower(words_[1]);
        if (verb == "text") return Text(line);
        if (verb == "key" || verb == "keydown" || verb == "keyup") return Key(verb);
        if (verb == "char") return Char();
        if (verb == "move") return Pointer(EventType::PointerMove, false);
        if (verb == "down") return Pointer(EventType::ButtonDown, true);
        if (verb == "up") return Pointer(EventType::ButtonUp, true);
        if (verb == "click") {
            // Pointer checks the arguments and appends the press, so the last event in the list is
            // the one to turn into the release. It is copied before Emit, as growing the vector
            // may move its elements.
            if (auto e = Pointer(EventType::ButtonDown, true); !e.empty()) return e;
            Event up = out_.back().event;
            up.type = EventType::ButtonUp;
            Emit(up);
            return {};
        }
        if (verb == "expose") return Expose();
        if (verb == "close") return Close();
        if (verb == "deactivate") return Simple(EventType::Deactivate);
        if (verb == "activate") return Simple(EventType::Activate);
        if (verb == "terminate") return Simple(EventType::Terminate);
        return Cat("unknown event '", words_[1], "'");
    }

private:
    // A plain time counts from the start of the script, one with a plus from the previous event
    // line: after a line at 1000, "+250" gives 1250.
    std::string Time(std::string_view word) {
        bool relative = word[0] == '+';
        if (relative) word.remove_prefix(1);
        uint64_t t = 0;
        constexpr uint64_t kLimit = uint64_t{1} << 48;  // far beyond any run, far below overflow
        // The message quotes words_[0] and not word, which has lost its plus by now. A lone "+"
        // leaves an empty word, which Number refuses.
        if (!Number(word, t) || t > kLimit) return Cat("bad time '", words_[0], "'");
        at_ = relative ? clock_ + t : t;
        clock_ = at_;
        return {};
    }

    void Emit(const Event& ev) { out_.push_back(ScriptedEvent{at_, ev}); }

    std::string Simple(EventType type) {
        if (words_.size() != 2) return Cat("'", words_[1], "' takes no arguments");
        Event ev;
        ev.type = type;
        Emit(ev);
        return {};
    }

    std::string Coordinate(std::string_view word, int16_t& value) {
        int v = 0;
        bool negative = !word.empty() && word[0] == '-';
        if (negative) word.remove_prefix(1);
        // The two ends of the int16_t range differ, so the limit depends on the sign: "-32768"
        // passes with v at 32768, while "32768" is refused. The sum is done in int, where both
        // values fit.
        if (!Number(word, v) || v > 32768 || (!negative && v > 32767))
            return Cat("bad coordinate '", negative ? "-" : "", word, "'");
        value = static_cast<int16_t>(negative ? -v : v);
        return {};
    }

    std::string Pointer(EventType type, bool withButton) {
        // Time and verb are words 0 and 1, and a button takes word 2 and moves X to word 3. "100
        // down left 5 6" thus has 3 + 2 words, "100 move 5 6" has 2 + 2.
        size_t first = withButton ? 3 : 2;
        if (words_.size() != first + 2)
            return Cat("'", words_[1], "' needs ", withButton ? "a button, " : "", "X and Y");
        Event ev;
        ev.type = type;
        if (withButton) {
            std::string b = Lower(words_[2]);
            if (b == "left") ev.button = Button::Left;
            else if (b == "right") ev.button = Button::Right;
            else if (b == "middle") ev.button = Button::Middle;
            else return Cat("unknown button '", words_[2], "' (left, right or middle)");
        }
        if (auto e = Coordinate(words_[first], ev.x); !e.empty()) return e;
        if (auto e = Coordinate(words_[first + 1], ev.y); !e.empty()) return e;
        Emit(ev);
        return {};
    }

    std::string Expose() {
        if (words_.size() != 6) return "'expose' needs LEFT TOP RIGHT BOTTOM";
        Event ev;
        ev.type = EventType::Expose;
        // The order of the pointers is the order of the arguments in the script.
        int16_t* fields[] = {&ev.rect.left, &ev.rect.top, &ev.rect.right, &ev.rect.bottom};
        for (size_t i = 0; i < 4; ++i)
            if (auto e = Coordinate(words_[2 + i], *fields[i]); !e.empty()) return e;
        Emit(ev);
        return {};
    }

    std::string Close() {
        uint16_t window = 0;
        // Number fails above 65535 because window has 16 bits; zero is refused separately.
        if (words_.size() != 3 || !Number(words_[2], window) || window == 0) return "'close' needs a window handle";
        Event ev;
        ev.type = EventType::CloseWindow;
        ev.window = window;
        Emit(ev);
        return {};
    }

    static bool KeyCode(std::string_view word, uint16_t& vk) {
        // A single letter or digit is the key itself, with its upper-case character as the code.
        // "5" is therefore the digit key 0x35, and the key with code 5 has to be written "0x5".
        if (word.size() == 1 && std::isalnum(static_cast<unsigned char>(word[0]))) {
            vk = static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(word[0])));
            return true;
        }
        std::string name = Lower(word);
        // "f5" gives VK_F1 + 4. A number outside 1 to 12 fails at once and is not looked up in the
        // table.
        if (name.size() >= 2 && name[0] == 'f' && std::isdigit(static_cast<unsigned char>(name[1]))) {
            int n = 0;
            if (Number(std::string_view(name).substr(1), n) && n >= 1 && n <= 12) {
                vk = static_cast<uint16_t>(VK_F1 + n - 1);
                return true;
            }
            return false;
        }
        for (const KeyName& k : kKeyNames) {
            if (name == k.name) {
                vk = k.vk;
                return true;
            }
        }
        return Number(word, vk) && vk >= 1 && vk <= 0xFF;
    }

    // The byte a key types, as the keyboard driver would produce it; 0 for none.
    static uint8_t TypedByte(const Event& ev) {
        uint16_t vk = ev.vk;
        if (vk >= 'A' && vk <= 'Z') {
            // Control wins over shift and gives the control codes: A becomes 1 and Z becomes 26.
            if (ev.ctrl) return static_cast<uint8_t>(vk - 'A' + 1);
            return static_cast<uint8_t>(ev.shift ? vk : vk + 32);
        }
        // Shift and control make no difference to digits here.
        if (vk >= '0' && vk <= '9') return static_cast<uint8_t>(vk);
        switch (vk) {
            case VK_SPACE: return ' ';
            case VK_RETURN: return '\r';
            case VK_TAB: return '\t';
            case VK_BACK: return '\b';
            case VK_ESCAPE: return 0x1B;
            default: return 0;
        }
    }

    // "key" is a whole stroke: press, the typed character if there is one, and release, all with
    // the same time. "keydown" and "keyup" give a single event and no character, and only they
    // accept "repeat".
    std::string Key(const std::string& verb) {
        if (words_.size() < 3) return Cat("'", verb, "' needs a key");
        Event ev;
        ev.type = verb == "keyup" ? EventType::KeyUp : EventType::KeyDown;
        if (!KeyCode(words_[2], ev.vk)) return Cat("unknown key '", words_[2], "'");
        for (size_t i = 3; i < words_.size(); ++i) {
            std::string m = Lower(words_[i]);
            if (m == "shift") ev.shift = true;
            else if (m == "ctrl" || m == "control") ev.ctrl = true;
            else if (m == "alt") ev.alt = true;
            else if (m == "repeat" && verb != "key") ev.repeat = true;
            else return Cat("unknown modifier '", words_[i], "'");
        }
        Emit(ev);
        if (verb != "key") return {};
        if (uint8_t ch = TypedByte(ev)) {
            Event c = ev;
            c.type = EventType::Char;
            c.ch = ch;
            Emit(c);
        }
        // The release is copied from the press and not from the character event, so it does not
        // carry the typed byte.
        Event up = ev;
        up.type = EventType::KeyUp;
        Emit(up);
        return {};
    }

    std::string Char() {
        if (words_.size() != 3) return "'char' needs one character or a code 0xNN";
        std::string_view w = words_[2];
        uint8_t ch = 0;
        // One character stands for itself, so "5" types the digit and not code 5. A space cannot
        // be written this way, since it separates words; it needs 0x20.
        if (w.size() == 1) ch = static_cast<uint8_t>(w[0]);
        else if (unsigned code = 0; Number(w, code) && code >= 1 && code <= 0xFF) ch = static_cast<uint8_t>(code);
        else return Cat("bad character '", w, "'");
        Event ev;
        ev.type = EventType::Char;
        ev.ch = ch;
        Emit(ev);
        return {};
    }

    // Everything after "text " to the end of the line, with \xNN and \\ escapes; each byte is
    // typed as a key press with its character.
    std::string Text(std::string_view line) {
        // words_[1] points into line, so the difference of the pointers is its offset. Just one
        // character after the verb is skipped and further spaces are typed: in "0 text  hi" pos is
        // 6 and rest is " hi". The min covers a line that ends with the verb.
        size_t pos = static_cast<size_t>(words_[1].data() - line.data()) + words_[1].size();
        std::string_view rest = line.substr(std::min(pos + 1, line.size()));
        std::string bytes;
        for (size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] != '\\') {
                bytes += rest[i];
                continue;
            }
            if (i + 1 < rest.size() && rest[i + 1] == '\\') {
                bytes += '\\', ++i;
                continue;
            }
            unsigned code = 0;
            // The bound on i + 3 makes sure both digits are there, so "\x4" at the end is an
            // error. For "\x41" the byte 0x41 is added and i moves to the last digit, from where
            // the loop steps on. Code 0 is refused.
            if (i + 3 < rest.size() && rest[i + 1] == 'x' && Number(rest.substr(i + 2, 2), code, 16) && code != 0) {
                bytes += static_cast<char>(code), i += 3;
                continue;
            }
            return "bad escape in text (use \\xNN or \\\\)";
        }
        if (bytes.empty()) return "'text' needs the characters to type";
        // Events are made only after the whole text has been decoded, so a bad escape near the end
        // leaves none behind.
        for (char c : bytes) {
            auto b = static_cast<uint8_t>(c);
            Event ev;
            ev.type = EventType::KeyDown;
            // Upper and lower case press the same key and differ in shift: "A" and "a" both give
            // vk 0x41. Bytes other than letters, digits and space get no key from this step.
            if (std::isalpha(b)) ev.vk = static_cast<uint16_t>(std::toupper(b)), ev.shift = std::isupper(b);
            else if (std::isdigit(b) || b == ' ') ev.vk = b;
            if (ev.vk) Emit(ev);
            Event ch = ev;
            ch.type = EventType::Char;
            ch.ch = b;
            Emit(ch);
            if (ev.vk) {
                Event up = ev;
                up.type = EventType::KeyUp;
                Emit(up);
            }
        }
        return {};
    }

    // The list and the clock belong to ParseScript, so the parser must not outlive them.
    std::vector<ScriptedEvent>& out_;
    uint64_t& clock_;
    // Views into the line given to Parse, good only during that call.
    std::vector<std::string_view> words_;
    uint64_t at_ = 0;
};

}  // namespace

// Stops at the first bad line. The list is emptied at the start, and after a failure it holds the
// events of the lines before the bad one.
bool ParseScript(std::string_view text, std::vector<ScriptedEvent>& out, std::string& error) {
    out.clear();
    uint64_t clock = 0;
    LineParser parser(out, clock);
    size_t lineNo = 0;
    while (!text.empty()) {
        // Blank lines and comments count too, so the number in a message matches the one in an
        // editor, starting at 1.
        ++lineNo;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline has end at npos: substr has taken all that is left, and
        // the whole text is removed.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Other verbs would drop the carriage return as white space, but Text would type it.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (std::string e = parser.Parse(line); !e.empty()) {
            error = "line " + std::to_string(lineNo) + ": " + e;
            return false;
        }
    }
    return true;
}

bool LoadScript(const std::string& path, std::vector<ScriptedEvent>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open script " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!ParseScript(text.str(), out, error)) {
        // The five characters cut off are the "line " that ParseScript puts before each message,
        // so the two have to change together.
        error = path + ":" + error.substr(5);  // "line N: ..." becomes "FILE:N: ..."
        return false;
    }
    return true;
}

}  // namespace win::backend
