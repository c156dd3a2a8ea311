// The system's own icons, drawn for this platform: a stop sign, a warning triangle and a
// question mark. 32 rows of 32 colour digits ('.' is transparent), as the module's icons.
#include "platform/user/system_icons.h"

namespace win::user_internal {

namespace {

// Each row must hold exactly 32 characters: the compiler refuses a 33rd row, but it checks neither
// the length of a row nor a missing row, which would be a null pointer. Dots lie only outside the
// rim of 0 digits, so the disc is opaque. From row 17 to row 29, counted from 0, a 1 lines the
// inner side of the rim, so a change of shape there has to move both digits.
const char* const kHand[32] = {
    "................................",
    "............00000000............",
    ".........00009999990000.........",
    "........0099999999999900........",
    "......00999999999999999900......",
    ".....0099999999999999999900.....",
    "....009999999999999999999900....",
    "....099999999999999999999990....",
    "...09999999999999999999999990...",
    "..009999FFF9999999999FFF999900..",
    "..0999999FFF99999999FFF9999990..",
    "..09999999FFF999999FFF99999990..",
    ".0099999999FFF9999FFF9999999900.",
    ".09999999999FFF99FFF99999999990.",
    ".099999999999FFFFFF999999999990.",
    ".0999999999999FFFF9999999999990.",
    ".0999999999999FFFF9999999999990.",
    ".019999999999FFFFFF999999999910.",
    ".01999999999FFF99FFF99999999910.",
    ".0019999999FFF9999FFF9999999100.",
    "..01999999FFF999999FFF99999910..",
    "..0199999FFF99999999FFF9999910..",
    "..001999FFF9999999999FFF999100..",
    "...01199999999999999999999110...",
    "....019999999999999999999910....",
    "....001999999999999999999100....",
    ".....0011999999999999991100.....",
    "......00119999999999991100......",
    "........0011199999911100........",
    ".........00001111110000.........",
    "............00000000............",
    "................................",
};

// The mark uses the same digit 0 as the outline, so another colour for that digit changes both.
// Its stroke runs from row 10 to row 21, rows 22 and 23 are the gap, and rows 24 and 25 are the
// dot.
const char* const kExclamation[32] = {
    "................................",
    "................................",
    "...............00...............",
    "...............00...............",
    "..............0000..............",
    "..............0000..............",
    ".............00BB00.............",
    ".............0BBBB0.............",
    "............00BBBB00............",
    "............0BBBBBB0............",
    "...........00BB00BB00...........",
    "..........00BB0000BB00..........",
    "..........00BB0000BB00..........",
    ".........00BBB0000BBB00.........",
    ".........00BBB0000BBB00.........",
    "........00BBBB0000BBBB00........",
    "........0BBBBB0000BBBBB0........",
    ".......00BBBBB0000BBBBB00.......",
    ".......0BBBBBB0000BBBBBB0.......",
    "......00BBBBBBB00BBBBBBB00......",
    ".....00BBBBBBBB00BBBBBBBB00.....",
    ".....00BBBBBBBB00BBBBBBBB00.....",
    "....00BBBBBBBBBBBBBBBBBBBB00....",
    "....00BBBBBBBBBBBBBBBBBBBB00....",
    "...00BBBBBBBBBB00BBBBBBBBBB00...",
    "...0BBBBBBBBBBB00BBBBBBBBBBB0...",
    "..00BBBBBBBBBBBBBBBBBBBBBBBB00..",
    "..0BBBBBBBBBBBBBBBBBBBBBBBBBB0..",
    ".00BBBBBBBBBBBBBBBBBBBBBBBBBB00.",
    "00000000000000000000000000000000",
    "................................",
    "................................",
};

// The F inside the ring is a colour: a dot in its place would let the background show through the
// sign. The mark has the digit C to itself; hook and stem fill rows 8 to 17, row 18 is the gap,
// and rows 19 and 20 are the dot.
const char* const kQuestion[32] = {
    "................................",
    "............00000000............",
    ".........000FFFFFFFF000.........",
    "........00FFFFFFFFFFFF00........",
    "......00FFFFFFFFFFFFFFFF00......",
    ".....00FFFFFFFFFFFFFFFFFF00.....",
    "....00FFFFFFFFFFFFFFFFFFFF00....",
    "....0FFFFFFFFFFFFFFFFFFFFFF0....",
    "...0FFFFFFFFFCCCCCCFFFFFFFFF0...",
    "..00FFFFFFFFCCCCCCCCFFFFFFFF00..",
    "..0FFFFFFFFCCCFFFFCCCFFFFFFFF0..",
    "..0FFFFFFFFCCFFFFFFCCFFFFFFFF0..",
    ".0FFFFFFFFFFFFFFFFCCCFFFFFFFFF0.",
    ".0FFFFFFFFFFFFFFFCCCFFFFFFFFFF0.",
    ".0FFFFFFFFFFFFFFCCCFFFFFFFFFFF0.",
    ".0FFFFFFFFFFFFFCCCFFFFFFFFFFFF0.",
    ".0FFFFFFFFFFFFFCCFFFFFFFFFFFFF0.",
    ".0FFFFFFFFFFFFFCCFFFFFFFFFFFFF0.",
    ".0FFFFFFFFFFFFFFFFFFFFFFFFFFFF0.",
    ".0FFFFFFFFFFFFFCCFFFFFFFFFFFFF0.",
    "..0FFFFFFFFFFFFCCFFFFFFFFFFFF0..",
    "..0FFFFFFFFFFFFFFFFFFFFFFFFFF0..",
    "..00FFFFFFFFFFFFFFFFFFFFFFFF00..",
    "...0FFFFFFFFFFFFFFFFFFFFFFFF0...",
    "....0FFFFFFFFFFFFFFFFFFFFFF0....",
    "....00FFFFFFFFFFFFFFFFFFFF00....",
    ".....00FFFFFFFFFFFFFFFFFF00.....",
    "......00FFFFFFFFFFFFFFFF00......",
    "........00FFFFFFFFFFFF00........",
    ".........000FFFFFFFF000.........",
    "............00000000............",
    "................................",
};

}  // namespace

// The rows are static and live as long as the program, so the caller frees nothing. The type does
// not carry the size: row and column both run from 0 to 31, and [1][12] of the IDI_HAND picture is
// the first 0 of its rim.
const char* const* SystemIconRows(uint16_t id) {
    switch (id) {
        case IDI_HAND: return kHand;
        case IDI_EXCLAMATION: return kExclamation;
        case IDI_QUESTION: return kQuestion;
        // Callers have to test for this null before they read a row.
        default: return nullptr;
    }
}

}  // namespace win::user_internal
