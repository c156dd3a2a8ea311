// How many typed passwords a stored password form accepts. The stored form is the upper-cased,
// scrambled password, and a typed password is accepted when its stored form equals the stored one
// apart from letter case; so besides the password itself in every letter case, other texts of
// the same length can match. This counts them exactly.
//
//   korvane-password-matches [--check] PASSWORD...
//
// Typed bytes are those a keyboard can put into the edit field: 0x20 to 0xFF without 0x7F.
// --check also counts by trying every typed text (passwords of up to 3 bytes only).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "module/password/password.h"

namespace {

bool Typeable(int b) { return b >= 0x20 && b <= 0xFF && b != 0x7F; }

char Upper(int b) {
    char s[2] = {static_cast<char>(b), 0};
    AnsiUpper(s);
    return s[0];
}

bool SameIgnoringCase(int a, int b) {
    const char x[2] = {static_cast<char>(a), 0}, y[2] = {static_cast<char>(b), 0};
    return lstrcmpi(x, y) == 0;
}

BYTE Steps(BYTE b, int16_t k1, int16_t k2, int16_t k3 = -1) {
    XorIfStorable(b, k1);
    XorIfStorable(b, k2);
    if (k3 >= 0) XorIfStorable(b, k3);
    return b;
}

// The scramble run forwards position by position: pass 1 mixes u[j] with the pass-1 result m[j-1],
// pass 2 mixes m[j] with the final s[j+1]. A dynamic programme over (m[j-1], s[j]) therefore
// visits every typed text without listing them.
long double CountMatches(const std::string& password) {
    std::vector<char> stored(password.begin(), password.end());
    stored.push_back(0);
    NormalizePassword(stored.data());
    const int16_t length = static_cast<int16_t>(password.size());
    if (length == 0) return 1;

    // Typed bytes by their upper-cased value, and the bytes each stored byte matches.
    std::map<int, long double> upperWeight;
    for (int t = 0; t < 256; ++t)
        if (Typeable(t)) upperWeight[static_cast<BYTE>(Upper(t))] += 1;
    std::vector<std::vector<int>> variants(static_cast<size_t>(length));
    for (int j = 0; j < length; ++j)
        for (int x = 1; x < 256; ++x)
            if (SameIgnoringCase(x, static_cast<BYTE>(stored[static_cast<size_t>(j)])))
                variants[static_cast<size_t>(j)].push_back(x);

    if (length == 1) {
        long double n = 0;
        for (auto [u, w] : upperWeight)
            for (int s : variants[0])
                if (Steps(static_cast<BYTE>(u), 1, ScrambleFiller) == s) n += w;
        return n;
    }

    // State: (m[j-1], s[j]); m[-1] is unused.
    std::map<std::pair<int, int>, long double> states;
    for (int s : variants[0]) states[{0, s}] += 1;
    for (int16_t j = 0; j < length; ++j) {
        std::map<std::pair<int, int>, long double> next;
        const bool last = j == length - 1;
        for (const auto& [state, weight] : states) {
            const auto [previous, s] = state;
            for (auto [u, w] : upperWeight) {
                const BYTE m = j == 0 ? Steps(static_cast<BYTE>(u), length, ScrambleFiller)
                                      : Steps(static_cast<BYTE>(u), length, j, static_cast<int16_t>(previous));
                if (last) {
                    if (Steps(m, length, ScrambleFiller) == s) next[{m, 0}] += weight * w;
                    continue;
                }
                for (int after : variants[static_cast<size_t>(j + 1)])
                    if (Steps(m, length, j, static_cast<int16_t>(after)) == s) next[{m, after}] += weight * w;
            }
        }
        states = std::move(next);
    }
    long double n = 0;
    for (const auto& [state, weight] : states) n += weight;
    return n;
}

// Every typed text of the password's length, through the same code the prompt uses.
long double CountByTrying(const std::string& password) {
    char stored[kPasswordBufferSize] = {};
    std::strncpy(stored, password.c_str(), kPasswordLimit);
    NormalizePassword(stored);
    const size_t length = password.size();
    std::vector<int> typed(length, 0x20);
    long double n = 0;
    for (;;) {
        char text[kPasswordBufferSize] = {};
        for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>(typed[i]);
        NormalizePassword(text);
        if (lstrcmpi(stored, text) == 0) n += 1;
        size_t i = 0;
        for (; i < length; ++i) {
            do ++typed[i];
            while (typed[i] <= 0xFF && !Typeable(typed[i]));
            if (typed[i] <= 0xFF) break;
            typed[i] = 0x20;
        }
        if (i == length) return n;
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false;
    std::vector<std::string> passwords;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--check")) check = true;
        else passwords.emplace_back(argv[i]);
    }
    if (passwords.empty()) {
        std::fputs("usage: korvane-password-matches [--check] PASSWORD...\n", stderr);
        return 2;
    }
    int rc = 0;
    for (const std::string& p : passwords) {
        if (p.size() > static_cast<size_t>(kPasswordLimit)) {
            std::fprintf(stderr, "%s: longer than %d bytes\n", p.c_str(), kPasswordLimit);
            return 2;
        }
        const long double n = CountMatches(p);
        // The password itself in every letter case is meant to match; the rest are other texts.
        long double cases = 1;
        for (char c : p) {
            int same = 0;
            for (int t = 0; t < 256; ++t) same += Typeable(t) && Upper(t) == Upper(static_cast<BYTE>(c));
            cases *= same;
        }
        std::printf("%-22s %2zu bytes  %.0Lf typed texts match, %.0Lf of them other than the password in some letter case\n",
                    p.c_str(), p.size(), n, n - cases);
        if (check && p.size() <= 3) {
            const long double tried = CountByTrying(p);
            std::printf("%-22s %2zu bytes  %.0Lf by trying every text%s\n", p.c_str(), p.size(), tried,
                        tried == n ? "" : "  MISMATCH");
            if (tried != n) rc = 1;
        }
    }
    return rc;
}
