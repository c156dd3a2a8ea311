// korvane-contact-sheet: one picture of recorded runs, for the README and for a quick look at a
// recording. Each recording folder becomes its own rows of tiles.
//
//   korvane-contact-sheet [--every=N] [--shrink=K] [--columns=C] OUT.png DIR...
#include <charconv>
#include <iostream>
#include <string_view>

#include "tools/sheet.h"

namespace {

int Usage() {
    std::cerr << "usage: korvane-contact-sheet [--every=N] [--shrink=K] [--columns=C] OUT.png DIR...\n"
                 "  --every=N    take the first frame and every N-th after it (default 20)\n"
                 "  --shrink=K   scale each frame down K times by a box filter (default 4)\n"
                 "  --columns=C  tiles in a row (default 4); each DIR starts a new row\n";
    return 2;
}

// "--name=N" with N from 1 to 1000 into `value`; false when `arg` is not that option or N is bad.
bool NumberOption(std::string_view arg, std::string_view name, int& value, bool& bad) {
    // The size test comes before the index, so a bare "--every" is not read past its end.
    // "--everything=3" has no '=' right after the name and returns false too; main then turns both
    // away as unknown options.
    if (!arg.starts_with(name) || arg.size() <= name.size() || arg[name.size()] != '=') return false;
    std::string_view text = arg.substr(name.size() + 1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A bad number still returns true with `bad` set, which lets main tell it from an argument
    // that is not this option. The number must fill the whole text: "20x" stops from_chars early
    // and is bad, as are "0" and "1001".
    bad = ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 1000;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int every = 20, shrink = 4, columns = 4;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        bool bad = false;
        // The chain stops at the first name that fits, and a call that does not fit leaves `bad`
        // alone, so `bad` speaks for the matched option.
        if (NumberOption(a, "--every", every, bad) || NumberOption(a, "--shrink", shrink, bad) ||
            NumberOption(a, "--columns", columns, bad)) {
            if (bad) return Usage();
        } else if (a.starts_with("--")) {
            return Usage();
        } else {
            words.emplace_back(a);
        }
    }
    if (words.size() < 2) return Usage();

    std::vector<std::vector<sheet::Picture>> runs;
    for (size_t d = 1; d < words.size(); ++d) {
        std::vector<std::string> frames = sheet::PickEvery(sheet::ListFrames(words[d]), every);
        // PickEvery keeps the first frame of any non-empty list, so this means ListFrames found
        // nothing, which includes a folder that cannot be opened.
        if (frames.empty()) {
            std::cerr << "korvane-contact-sheet: no frame-NNNNN.png in " << words[d] << "\n";
            return 1;
        }
        auto& run = runs.emplace_back();
        for (const std::string& path : frames) {
            sheet::Picture frame;
            std::string error;
            if (!win::backend::ReadPng(path, frame, error)) {
                std::cerr << "korvane-contact-sheet: " << error << "\n";
                return 1;
            }
            // Shrunk at once, so that only one full-size frame is held at a time.
            run.push_back(sheet::Shrink(frame, shrink));
        }
    }

    sheet::Layout layout;
    layout.columns = columns;
    sheet::Picture out = sheet::Tile(runs, layout);
    // The surface is given a pointer into `out`, which must stay alive and unresized until
    // WritePng returns.
    win::backend::Surface surface{out.width, out.height, out.width, out.pixels.data()};
    std::string error;
    if (!win::backend::WritePng(words[0], surface, error)) {
        std::cerr << "korvane-contact-sheet: " << error << "\n";
        return 1;
    }
    return 0;
}
