/*
 * Turns key presses into virtual keys and typed bytes, and converts text between Windows-1252 and
 * UTF-8. Both UTF-8 readers step through their input with one shared decoder and differ in what
 * they do with a character that has no byte: one gives up, the other writes '?'. The typed-byte
 * lookup and that decoder share the same search from code point to byte. The functions keep no
 * state, so calls do not depend on each other.
 */
#include "platform/keys/keymap.h"

#include <X11/keysym.h>

#include "platform/virtual_keys.h"

namespace win::backend {

namespace {

struct KeyPair {
    unsigned long keysym;
    uint16_t vk;
};

constexpr uint16_t VK_CAPITAL = 0x14, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_INSERT = 0x2D, VK_NUMPAD0 = 0x60,
                   VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F,
                   VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
                   VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC,
                   VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE, VK_OEM_102 = 0xE2;

// Searched from the top, so the first entry for a keysym wins. Several keysyms may share a virtual
// key: left and right modifiers, keypad and plain navigation keys, and characters of different
// layouts, as semicolon and udiaeresis both give VK_OEM_1. Letters, digits, F1 to F12 and the
// keypad digits are worked out by range in VirtualKeyFromKeysym and need no entry.
constexpr KeyPair kKeys[] = {
    {XK_BackSpace, VK_BACK},     {XK_Tab, VK_TAB},           {XK_ISO_Left_Tab, VK_TAB},
    {XK_Return, VK_RETURN},      {XK_KP_Enter, VK_RETURN},   {XK_Escape, VK_ESCAPE},
    {XK_space, VK_SPACE},        {XK_Delete, VK_DELETE},     {XK_KP_Delete, VK_DELETE},
    {XK_Insert, VK_INSERT},      {XK_KP_Insert, VK_INSERT},  {XK_Home, VK_HOME},
    {XK_KP_Home, VK_HOME},       {XK_End, VK_END},           {XK_KP_End, VK_END},
    {XK_Prior, VK_PRIOR},        {XK_KP_Prior, VK_PRIOR},    {XK_Next, VK_NEXT},
    {XK_KP_Next, VK_NEXT},       {XK_Left, VK_LEFT},         {XK_KP_Left, VK_LEFT},
    {XK_Up, VK_UP},              {XK_KP_Up, VK_UP},          {XK_Right, VK_RIGHT},
    {XK_KP_Right, VK_RIGHT},     {XK_Down, VK_DOWN},         {XK_KP_Down, VK_DOWN},
    {XK_Shift_L, VK_SHIFT},      {XK_Shift_R, VK_SHIFT},     {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},  {XK_Alt_L, VK_MENU},        {XK_Alt_R, VK_MENU},
    {XK_Meta_L, VK_MENU},        {XK_Meta_R, VK_MENU},       {XK_ISO_Level3_Shift, VK_MENU},
    {XK_Caps_Lock, VK_CAPITAL},  {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD},
    {XK_KP_Subtract, VK_SUBTRACT}, {XK_KP_Decimal, VK_DECIMAL}, {XK_KP_Separator, VK_DECIMAL},
    {XK_KP_Divide, VK_DIVIDE},   {XK_semicolon, VK_OEM_1},   {XK_udiaeresis, VK_OEM_1},
    {XK_equal, VK_OEM_PLUS},     {XK_plus, VK_OEM_PLUS},     {XK_comma, VK_OEM_COMMA},
    {XK_minus, VK_OEM_MINUS},    {XK_period, VK_OEM_PERIOD}, {XK_slash, VK_OEM_2},
    {XK_numbersign, VK_OEM_2},   {XK_grave, VK_OEM_3},       {XK_odiaeresis, VK_OEM_3},
    {XK_dead_circumflex, VK_OEM_5}, {XK_bracketleft, VK_OEM_4}, {XK_ssharp, VK_OEM_4},
    {XK_backslash, VK_OEM_5},    {XK_bracketright, VK_OEM_6}, {XK_apostrophe, VK_OEM_7},
    {XK_adiaeresis, VK_OEM_7},   {XK_less, VK_OEM_102},      {XK_dead_acute, VK_OEM_6},
};

// Windows-1252 gives 0x80 to 0x9F to these characters (the Unicode code points, in order).
constexpr uint16_t kHigh1252[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// Gives 0 when there is no byte for the code point, which includes the control characters; callers
// that want those must handle them first.
uint8_t FromUnicode(unsigned long code) {
    if ((code >= 0x20 && code <= 0x7E) || (code >= 0xA0 && code <= 0xFF)) return static_cast<uint8_t>(code);
    // Zero marks an undefined byte in the table. Without the test against it, code point 0 would
    // match the entry for 0x81.
    for (int i = 0; i < 32; ++i)
        if (kHigh1252[i] != 0 && kHigh1252[i] == code) return static_cast<uint8_t>(0x80 + i);
    return 0;
}

// Writes at most three bytes, enough for code points up to 0xFFFF; the largest its caller passes
// is 0xFFFD.
void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string Utf8FromWindows1252(std::string_view text) {
    std::string out;
    for (char c : text) {
        auto b = static_cast<uint8_t>(c);
        unsigned code = b;
        // Byte 0x80 becomes U+20AC, while 0x81 has a zero entry and becomes U+FFFD. Bytes from
        // 0xA0 up already equal their code points.
        if (b >= 0x80 && b < 0xA0) code = kHigh1252[b - 0x80] ? kHigh1252[b - 0x80] : 0xFFFD;
        AppendUtf8(out, code);
    }
    return out;
}

namespace {

// The Windows-1252 byte of the UTF-8 character at `at` (control characters as they are), and
// the length of its sequence; 0 when the sequence is malformed (`length` 1) or Windows-1252 has
// no byte for it.
uint8_t NextByte(std::string_view text, size_t at, size_t& length) {
    length = 1;
    const auto lead = static_cast<uint8_t>(text[at]);
    // A continuation byte (0x80 to 0xBF) or one from 0xF8 up cannot start a character and gives
    // -1. The leads 0xC0 and 0xC1 pass here and are refused by the least-value check below.
    const int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || text.size() - at <= static_cast<size_t>(extra)) return 0;
    // For C3 9F the lead leaves 3, and 3 << 6 | 0x1F makes 0xDF, which is also its Windows-1252
    // byte.
    unsigned long code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const auto next = static_cast<uint8_t>(text[at + static_cast<size_t>(i)]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    constexpr unsigned long kLeast[] = {0, 0x80, 0x800, 0x10000};  // shorter forms are not UTF-8
    if (code < kLeast[extra]) return 0;
    // Set before the lookup, so a well-formed character without a byte is stepped over whole: a
    // three-byte one gives a single '?' in the replacing version, not three.
    length = static_cast<size_t>(extra) + 1;
    // Control characters are returned here because FromUnicode would answer 0 for them.
    if (code < 0x20 || code == 0x7F) return code == 0 ? 0 : static_cast<uint8_t>(code);
    return FromUnicode(code);
}

}  // namespace

bool Windows1252FromUtf8(std::string_view text, std::string& out) {
    out.clear();
    for (size_t at = 0, length = 0; at < text.size(); at += length) {
        const uint8_t byte = NextByte(text, at, length);
        // A result of 0 can mean failure or a real zero byte in the text; only the input byte
        // tells them apart.
        if (byte == 0 && text[at] != '\0') return false;
        out += static_cast<char>(byte);
    }
    return true;
}

std::string Windows1252FromUtf8Replacing(std::string_view text, size_t limit) {
    std::string out;
    for (size_t at = 0, length = 0; at < text.size() && out.size() < limit; at += length) {
        const uint8_t byte = NextByte(text, at, length);
        // Here a zero byte in the text also becomes '?', unlike in Windows1252FromUtf8, which
        // keeps it.
        out += byte ? static_cast<char>(byte) : '?';
    }
    return out;
}

uint16_t VirtualKeyFromKeysym(unsigned long keysym) {
    // Lower-case letters share the virtual key of the capital: XK_c, 0x63, gives 0x43, 'C'.
    if (keysym >= XK_a && keysym <= XK_z) return static_cast<uint16_t>(keysym - XK_a + 'A');
    if (keysym >= XK_A && keysym <= XK_Z) return static_cast<uint16_t>(keysym);
    if (keysym >= XK_0 && keysym <= XK_9) return static_cast<uint16_t>(keysym);
    if (keysym >= XK_F1 && keysym <= XK_F12) return static_cast<uint16_t>(VK_F1 + (keysym - XK_F1));
    // Keypad 5 gives 0x60 + 5 = 0x65, distinct from the 5 of the main row, 0x35.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<uint16_t>(VK_NUMPAD0 + (keysym - XK_KP_0));
    for (const KeyPair& k : kKeys)
        if (k.keysym == keysym) return k.vk;
    return kUnknownKey;
}

// The order matters: an ASCII byte from the lookup comes first, since only it reflects Ctrl.
// `bytes` is read only when `count` is 1, and a byte of 0x80 or more is passed over in favour of
// the keysym.
uint8_t TypedByteFromKeysym(unsigned long keysym, const char* bytes, int count) {
    if (count == 1 && static_cast<unsigned char>(bytes[0]) < 0x80) return static_cast<uint8_t>(bytes[0]);
    if (keysym == XK_KP_Enter) return '\r';
    // This keysym is 0x20AC, outside both ranges tested below, so it needs its own line.
    if (keysym == XK_EuroSign) return 0x80;
    // Keysym 0x01000160 leaves code point 0x0160, entry 10 of the table, and so types byte 0x8A.
    if (keysym >= 0x01000000 && keysym <= 0x0110FFFF) return FromUnicode(keysym - 0x01000000);  // Unicode keysyms
    if (keysym <= 0xFF) return FromUnicode(keysym);  // Latin-1 keysyms are their own code points
    return 0;
}

}  // namespace win::backend
