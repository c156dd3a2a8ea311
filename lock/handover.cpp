/*
 * Turns a Handover into the locker's argument list and back, and moves the desktop picture across
 * the exec in a memory file. LockerArguments and ParseLockerArguments are a pair: an option
 * written by one has to be known to the other, because the parser refuses whatever it does not
 * recognise. Descriptors travel as plain decimal numbers and mean something only if they are still
 * open after the exec. DesktopPictureFd and ReadDesktopPicture likewise share one layout, two
 * 32-bit sizes and then the pixels.
 */
#include "lock/handover.h"
#include "platform/kernel/fd_io.h"
#include "platform/messages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace lock {

namespace {

// Takes a whole string as a number from 0 up: "7" passes, while "", "7x", "-1" and a value too big
// for int are refused. `out` is written only on success, so a field keeps its -1 otherwise.
bool Number(std::string_view text, int& out) {
    int v = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 0) return false;
    out = v;
    return true;
}

}  // namespace

std::vector<std::string> LockerArguments(const Handover& h) {
    std::vector<std::string> a;
    a.push_back(h.wayland ? "--backend=wayland" : "--backend=x11");
    a.push_back("--name=" + h.programName);
    a.push_back("--lock-fd-variable=" + h.lockFdVariable);
    a.push_back("--profile-dir=" + h.profileDir);
    a.push_back("--saver-fd=" + std::to_string(h.saverProgram));
    // Left out when it is -1, since the parser refuses negative numbers; the field's default then
    // says the same on the other side.
    if (h.desktop >= 0) a.push_back("--desktop-fd=" + std::to_string(h.desktop));
    if (h.endsByTicks) a.push_back("--ends-by-ticks");
    if (!h.unlock.empty()) a.push_back("--unlock=" + h.unlock);
    for (int fd : h.readyFds) a.push_back("--ready-fd=" + std::to_string(fd));
    for (int fd : h.sleepLockFds) a.push_back("--sleep-lock-fd=" + std::to_string(fd));
    // The three claim options are written together or not at all, because the parser refuses a
    // claim given in part.
    if (h.claimLock >= 0 && h.claimListen >= 0) {
        a.push_back("--claim-fds=" + std::to_string(h.claimLock) + "," + std::to_string(h.claimListen));
        a.push_back("--claim-key=" + h.claimKey);
        a.push_back("--claim-socket=" + h.claimSocket);
    }
    a.push_back("--");
    a.insert(a.end(), h.saverArgv.begin(), h.saverArgv.end());
    return a;
}

bool ParseLockerArguments(const std::vector<std::string>& args, Handover& out, std::string& error) {
    out = Handover{};
    bool backend = false, names = false, profile = false;
    size_t i = 0;
    for (; i < args.size() && args[i] != "--"; ++i) {
        const std::string_view arg = args[i];
        const size_t eq = arg.find('=');
        const std::string_view name = arg.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? std::string_view() : arg.substr(eq + 1);
        // An option normally needs an '='. The one flag without a value, --ends-by-ticks, is
        // matched against the whole argument and sets `ok` itself, so "--ends-by-ticks=1" is
        // refused.
        bool ok = eq != std::string_view::npos;
        if (name == "--backend") {
            ok = ok && (value == "x11" || value == "wayland");
            out.wayland = value == "wayland", backend = true;
        } else if (name == "--name") {
            out.programName = value, names = !value.empty();
        } else if (name == "--lock-fd-variable") {
            out.lockFdVariable = value;
            ok = ok && !value.empty();
        } else if (name == "--profile-dir") {
            out.profileDir = value, profile = true;
        } else if (name == "--saver-fd") {
            ok = ok && Number(value, out.saverProgram);
        } else if (name == "--desktop-fd") {
            ok = ok && Number(value, out.desktop);
        } else if (arg == "--ends-by-ticks") {
            out.endsByTicks = ok = true;
        } else if (name == "--unlock") {
            out.unlock = value;
            ok = ok && (value == "account" || value == "shared");
        } else if (name == "--ready-fd" || name == "--sleep-lock-fd") {
            int fd = -1;
            ok = ok && Number(value, fd);
            (name == "--ready-fd" ? out.readyFds : out.sleepLockFds).push_back(fd);
        } else if (name == "--claim-fds") {
            // "7,8" gives claimLock 7 and claimListen 8; a second comma fails, as Number takes no
            // trailing text.
            const size_t comma = value.find(',');
            ok = ok && comma != std::string_view::npos && Number(value.substr(0, comma), out.claimLock) &&
                 Number(value.substr(comma + 1), out.claimListen);
        } else if (name == "--claim-key") {
            out.claimKey = value;
        } else if (name == "--claim-socket") {
            out.claimSocket = value;
        } else {
            ok = false;
        }
        if (!ok) {
            error = win::Fill(win::Tr("unknown or malformed argument '{1}'"), {arg});
            return false;
        }
    }
    // Either there was no "--" at all, or it was the last argument and left the saver without even
    // an argv[0].
    if (i == args.size() || i + 1 == args.size()) {
        error = win::Tr("no saver command line after '--'");
        return false;
    }
    out.saverArgv.assign(args.begin() + static_cast<std::ptrdiff_t>(i + 1), args.end());
    // An empty --name counts as missing, but an empty --profile-dir is accepted: it only has to be
    // given, as empty means that no folder is known.
    if (!backend || !names || out.lockFdVariable.empty() || !profile || out.saverProgram < 0) {
        error = win::Tr("--backend, --name, --lock-fd-variable, --profile-dir and --saver-fd are needed");
        return false;
    }
    if ((out.claimLock >= 0) != (!out.claimKey.empty() && !out.claimSocket.empty())) {
        error = win::Tr("--claim-fds, --claim-key and --claim-socket come together");
        return false;
    }
    return true;
}

int DesktopPictureFd(const Picture& picture, std::string& error) {
    // Not close-on-exec: it is meant to survive the exec into the locker.
    const int fd = memfd_create("korvane-desktop", MFD_ALLOW_SEALING);
    if (fd < 0) {
        error = win::Fill(win::Tr("cannot hand the desktop picture to the locker: {1}"), {std::strerror(errno)});
        return -1;
    }
    const uint32_t size[2] = {static_cast<uint32_t>(picture.width), static_cast<uint32_t>(picture.height)};
    // The order matters: the seals forbid further writing, so they come after the data, and the
    // last one forbids changing the seals. The rewind is needed because the file offset is kept
    // across the exec, and the reader starts wherever it stands.
    if (!win::kernel::WriteAll(fd, size, sizeof size) ||
        !win::kernel::WriteAll(fd, picture.pixels.data(), picture.pixels.size() * sizeof(uint32_t)) ||
        fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0 ||
        lseek(fd, 0, SEEK_SET) != 0) {
        error = win::Fill(win::Tr("cannot hand the desktop picture to the locker: {1}"), {std::strerror(errno)});
        close(fd);
        return -1;
    }
    return fd;
}

std::optional<Picture> ReadDesktopPicture(int fd, std::string& error) {
    std::optional<Picture> out;
    uint32_t size[2] = {};
    struct stat st {};
    // The size is checked before any memory is set aside for the pixels. The file must have
    // exactly the promised length: 1920 by 1080 needs 8 + 1920 * 1080 * 4 = 8294408 bytes. The
    // product is taken in 64 bits so that it cannot wrap round in 32.
    const bool sized = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && win::kernel::ReadAll(fd, size, sizeof size) &&
                       size[0] >= 1 && size[1] >= 1 && size[0] <= win::backend::kMaxPictureSide && size[1] <= win::backend::kMaxPictureSide &&
                       static_cast<uint64_t>(st.st_size) == sizeof size + uint64_t{size[0]} * size[1] * 4;
    if (sized) {
        Picture p;
        p.width = static_cast<int>(size[0]), p.height = static_cast<int>(size[1]);
        p.pixels.resize(static_cast<size_t>(size[0]) * size[1]);
        if (win::kernel::ReadAll(fd, p.pixels.data(), p.pixels.size() * sizeof(uint32_t))) out = std::move(p);
    }
    if (!out) error = win::Tr("the desktop picture handed to the locker is not one");
    // Reached on success and failure alike, so the caller must not use or close `fd` afterwards.
    close(fd);
    return out;
}

}  // namespace lock
