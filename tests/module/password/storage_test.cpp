// The stored password form: the storable-byte rule, the two scramble passes, and fixed stored
// forms that any change to the filler or the passes would break.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/password/password.h"

namespace {

bool InStorableSet(unsigned v) {
    if (v >= 0x21 && v <= 0x7E) return v != 0x3D && v != 0x5B && v != 0x5D;
    return v == 0x91 || v == 0x92 || v >= 0xA0;
}

std::string Normalized(std::string s) {
    NormalizePassword(s.data());
    return s;
}

std::string Scrambled(std::string s) {
    ScramblePassword(s.data());
    return s;
}

TEST(XorIfStorable, ReplacesOnlyWithStorableBytes) {
    int storable = 0;
    for (unsigned v = 0; v < 256; ++v) {
        BYTE b = 0;
        const BOOL replaced = XorIfStorable(b, static_cast<int16_t>(v));
        EXPECT_EQ(replaced != 0, InStorableSet(v)) << std::hex << v;
        EXPECT_EQ(b, replaced ? v : 0u) << std::hex << v;
        storable += replaced ? 1 : 0;
    }
    EXPECT_EQ(storable, 189);
}

TEST(XorIfStorable, BoundaryBytes) {
    struct Case {
        BYTE v;
        bool storable;
    };
    const Case cases[] = {{0x20, false}, {0x21, true},  {0x3C, true},  {0x3D, false}, {0x5B, false}, {0x5C, true},
                          {0x5D, false}, {0x7E, true},  {0x7F, false}, {0x90, false}, {0x91, true},  {0x92, true},
                          {0x93, false}, {0x9F, false}, {0xA0, true},  {0xFF, true}};
    for (const Case& c : cases) {
        BYTE b = 0x41;
        const BOOL replaced = XorIfStorable(b, static_cast<int16_t>(0x41 ^ c.v));
        EXPECT_EQ(replaced != 0, c.storable) << std::hex << int(c.v);
        EXPECT_EQ(b, c.storable ? c.v : 0x41) << std::hex << int(c.v);
    }
}

TEST(XorIfStorable, OnlyTheKeysLowByteTakesPart) {
    for (int16_t high : {0x100, 0x7F00, -0x8000}) {
        BYTE a = 'P', b = 'P';
        EXPECT_EQ(XorIfStorable(a, 0x31), XorIfStorable(b, static_cast<int16_t>(high | 0x31)));
        EXPECT_EQ(a, b);
    }
}

TEST(ScramblePassword, FixedStoredForms) {
    // Computed once from the algorithm with the filler 'K'. A change here makes every password
    // that users have already stored stop matching.
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"0", "z"},           // one pass: length step, then the filler step
        {"a", "@"},           // the filler step refused
        {"z", "Z"},           // every step refused: the upper-cased byte is kept
        {"ab", "AC"},
        {"secret", "SECREQ"},
        {"A1b2", "5tIz"},
        {"~!x", "5\x22" "1"},
        {"\xE4rger", "\xC4RGEV"},
        {"\x01\x02", "HJ"},  // unstorable typed bytes become storable ones
        {"12345678901234567890", "H2zwTaW`XaQ`RaLyOxQh"},
    };
    for (const Case& c : cases) EXPECT_EQ(Normalized(c.typed), c.stored) << c.typed;
}

TEST(ScramblePassword, NeighbourIsTheByteAlreadyReplacedInThisPass) {
    // With the neighbour's value from before the pass these would come out as "JI", "4ps8" and
    // "V\xD2GEV".
    EXPECT_EQ(Scrambled("\x01\x02"), "HJ");
    EXPECT_EQ(Scrambled("A1B2"), "5tIz");
    EXPECT_EQ(Scrambled("\xC4RGER"), "\xC4RGEV");
}

TEST(ScramblePassword, EmptyStaysEmpty) {
    char text[1] = {0};
    ScramblePassword(text);
    EXPECT_EQ(text[0], 0);
    NormalizePassword(text);
    EXPECT_EQ(text[0], 0);
}

TEST(ScramblePassword, DoesNotUpperCase) {
    // The upper-casing belongs to NormalizePassword alone.
    EXPECT_NE(Scrambled("secret"), Scrambled("SECRET"));
    EXPECT_EQ(Scrambled("SECRET"), Normalized("secret"));
}

TEST(NormalizePassword, AnyLetterCaseGivesTheSameForm) {
    const std::vector<std::vector<std::string>> groups = {
        {"geheim", "GEHEIM", "Geheim", "gEhEiM"},
        {"\xE4rger\xFE", "\xC4RGER\xDE", "\xC4rGeR\xFE"},
        {"pa\xDF", "PA\xDF"},  // sharp s has no capital: stays as it is
    };
    for (const auto& group : groups)
        for (const std::string& typed : group) EXPECT_EQ(Normalized(typed), Normalized(group[0])) << typed;
}

TEST(NormalizePassword, KeepsLengthAndNeverMakesAZeroByte) {
    // Every password from a fixed pseudo-random run of all nonzero bytes, 0 to 20 long.
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<BYTE>(1 + (state >> 16) % 255);
    };
    for (int round = 0; round < 2000; ++round) {
        std::string typed(static_cast<size_t>(round % 21), '\0');
        for (char& ch : typed) ch = static_cast<char>(next());
        std::string upper = typed;
        AnsiUpper(upper.data());
        const std::string stored = Normalized(typed);
        ASSERT_EQ(lstrlen(stored.c_str()), static_cast<int16_t>(typed.size())) << round;
        for (size_t j = 0; j < stored.size(); ++j) {
            const BYTE b = static_cast<BYTE>(stored[j]);
            // An unstorable byte survives only where every step refused it.
            EXPECT_TRUE(InStorableSet(b) || stored[j] == upper[j]) << round << " at " << j;
        }
    }
}

TEST(NormalizePassword, StorableInputGivesOnlyStorableBytes) {
    const std::string typed = "Az09~!?\x91\x92\xA0\xFF\xE9";
    for (size_t len = 1; len <= typed.size(); ++len) {
        const std::string stored = Normalized(typed.substr(0, len));
        for (char ch : stored) EXPECT_TRUE(InStorableSet(static_cast<BYTE>(ch))) << len;
    }
}

TEST(MatchingRule, DifferentPasswordsDoNotMatch) {
    const std::pair<const char*, const char*> pairs[] = {
        {"geheim", "geheimx"}, {"secret", "secreu"}, {"abc", "abd"}, {"secret", "secreq"}, {"1234", "1235"}, {"", "a"},
    };
    for (const auto& [a, b] : pairs) {
        const std::string sa = Normalized(a), sb = Normalized(b);
        EXPECT_NE(lstrcmpi(sa.c_str(), sb.c_str()), 0) << a << " / " << b;
    }
}

TEST(MatchingRule, StoredFormsDifferingOnlyInCaseMatch) {
    const std::string stored = Normalized("secret");  // "SECREQ"
    std::string lower = stored;
    AnsiLower(lower.data());
    EXPECT_EQ(lstrcmpi(lower.c_str(), Normalized("SeCrEt").c_str()), 0);
}

}  // namespace
