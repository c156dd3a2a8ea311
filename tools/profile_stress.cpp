// Drives the profile store from many processes for scripts/profile_kill.sh and
// scripts/profile_writers.sh: writers that get killed, writers racing each other, a reader
// looking for a half-written file, and the checks that count what was lost.
//   korvane-profile-stress seed DIR LINES            a control.ini with LINES filler keys and an end mark
//   korvane-profile-stress churn DIR ID              sets [Kill] kID, says "ok", then rewrites forever
//   korvane-profile-stress check DIR LINES ID...     "torn=0|1 lost=N" for the ids that said "ok"
//   korvane-profile-stress writer DIR ID COUNT       COUNT writes of its own keys; "failures=N"
//   korvane-profile-stress lost DIR WRITERS COUNT    "lost=N": writers' keys missing
//   korvane-profile-stress reader DIR STOPFILE LINES reads until STOPFILE exists; "reads=N half=M"
//   korvane-profile-stress read|set|erase DIR SECTION KEY   one read, write or section deletion, with
//                                                    "result=… seconds=… max_rss_kib=…"
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel.h"
#include "platform/kernel/profile.h"
#include "platform/port.h"

namespace {

using win::profile::FindValue;

// The [Filler] section as seeded; no write changes it.
std::string FillerBlock(int lines) {
    std::string text = "[Filler]\n";
    for (int i = 0; i < lines; ++i) text += "f" + std::to_string(i) + "=" + std::string(24, 'x') + std::to_string(i) + "\n";
    return text;
}

// Whole when the filler block is there byte for byte and the end mark reads as written.
bool Whole(const std::string& bytes, int lines) {
    static const std::string block = FillerBlock(lines);
    return FindValue(bytes, "End", "end") == std::string_view("1") && bytes.find(block) != std::string::npos;
}

std::string FileOf(const std::string& dir) {
    const win::profile::FileBytes f = win::profile::ReadWholeFile(dir + "/control.ini");
    return f.status == win::profile::FileBytes::Read ? f.bytes : std::string();
}

bool Set(const std::string& section, const std::string& key, const std::string& value) {
    return win::WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), "control.ini");
}

std::string WriterKey(int id, int i) { return "w" + std::to_string(id) + "k" + std::to_string(i); }
std::string WriterSection(int id, int i) { return i % 2 ? "Shared" : "Own" + std::to_string(id); }

int Usage() {
    std::fputs("usage: korvane-profile-stress seed|churn|check|writer|lost|reader DIR ...\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string what = argv[1], dir = argv[2];
    win::port::SetProfileDir(dir);
    auto arg = [&](int i) { return i < argc ? std::atoi(argv[i]) : 0; };

    if (what == "seed") {
        const std::string text = "; stress\n[ScreenSaver]\nPassword='A=\"B'\n" + FillerBlock(arg(3)) + "[End]\nend=1\n";
        FILE* f = std::fopen((dir + "/control.ini").c_str(), "wb");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) return 1;
        return 0;
    }
    if (what == "churn") {
        const std::string id = std::to_string(arg(3));
        if (!Set("Kill", "k" + id, id)) return 1;
        if (write(1, "ok\n", 3) != 3) return 1;
        for (unsigned gen = 0;; ++gen) Set("Churn", "gen", std::to_string(gen));
    }
    if (what == "check") {
        const std::string bytes = FileOf(dir);
        int lost = 0;
        for (int i = 4; i < argc; ++i)
            if (FindValue(bytes, "Kill", std::string("k") + argv[i]) != std::string_view(argv[i])) ++lost;
        std::printf("torn=%d lost=%d\n", Whole(bytes, arg(3)) ? 0 : 1, lost);
        return 0;
    }
    if (what == "writer") {
        int failures = 0;
        for (int i = 0; i < arg(4); ++i) failures += Set(WriterSection(arg(3), i), WriterKey(arg(3), i), WriterKey(arg(3), i)) ? 0 : 1;
        std::printf("failures=%d\n", failures);
        return 0;
    }
    if (what == "lost") {
        const std::string bytes = FileOf(dir);
        int lost = 0;
        for (int w = 0; w < arg(3); ++w)
            for (int i = 0; i < arg(4); ++i)
                if (FindValue(bytes, WriterSection(w, i), WriterKey(w, i)) != std::string_view(WriterKey(w, i))) ++lost;
        std::printf("lost=%d\n", lost);
        return 0;
    }
    if (what == "reader") {
        if (argc < 5) return Usage();
        const std::string stop = argv[3];
        const int lines = arg(4);
        long reads = 0, half = 0;
        while (access(stop.c_str(), F_OK) != 0) {
            ++reads;
            if (!Whole(FileOf(dir), lines)) ++half;
        }
        std::printf("reads=%ld half=%ld\n", reads, half);
        return 0;
    }
    if (what == "read" || what == "set" || what == "erase") {
        if (argc < 5) return Usage();
        const auto start = std::chrono::steady_clock::now();
        std::string result;
        if (what == "read") {
            char buf[64];
            win::GetPrivateProfileString(argv[3], argv[4], "(default)", buf, sizeof buf, "control.ini");
            result = buf;
        } else {
            const bool ok = win::WritePrivateProfileString(argv[3], what == "set" ? argv[4] : nullptr, "1", "control.ini");
            result = ok ? "TRUE" : "FALSE";
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        std::printf("result=%s seconds=%.3f max_rss_kib=%ld\n", result.c_str(), seconds, use.ru_maxrss);
        return 0;
    }
    return Usage();
}
