// The locker's channel: whole messages only, a descriptor passed with the first, a shared screen
// that neither side can resize, and events that are the seam's own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/backend/relayed/relay.h"

namespace win::backend::relay {
namespace {

struct Pair {
    int fd[2] = {-1, -1};
    explicit Pair(int type = SOCK_SEQPACKET) { EXPECT_EQ(socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, fd), 0); }
    ~Pair() { close(fd[0]), close(fd[1]); }
};

TEST(Relay, TheScreenArrivesWithHelloAndNeitherSideCanResizeIt) {
    Pair p;
    std::string error;
    uint32_t* pixels = nullptr;
    const int screen = MakeScreen(3, 2, pixels, error);
    ASSERT_GE(screen, 0) << error;
    for (uint32_t i = 0; i < 6; ++i) pixels[i] = i + 1;
    Message hello;
    hello.type = Type::Hello;
    hello.width = 3, hello.height = 2;
    ASSERT_TRUE(Send(p.fd[0], hello, screen));

    Message got;
    int fd = -1;
    ASSERT_TRUE(Receive(p.fd[1], got, &fd));
    EXPECT_EQ(got.type, Type::Hello);
    ASSERT_GE(fd, 0);
    uint32_t* mapped = MapScreen(fd, 3, 2);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(mapped, mapped + 6), std::vector<uint32_t>({1, 2, 3, 4, 5, 6}));
    mapped[5] = 0xABCDEF;  // what the saver draws, the locker sees
    EXPECT_EQ(pixels[5], 0xABCDEFu);
    // Sealed: a shrink would make the other side's mapping fault, a growth waste memory.
    EXPECT_NE(ftruncate(fd, 8), 0);
    EXPECT_NE(ftruncate(fd, 48), 0);
    EXPECT_NE(fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE), 0) << "no further seal may freeze the locker's screen";
    EXPECT_EQ(MapScreen(fd, 4, 2), nullptr) << "a size other than the file's is refused";
    UnmapScreen(mapped, 3, 2);
    UnmapScreen(pixels, 3, 2);
    close(fd);
    close(screen);
}

// A compositor's buffer on a part of the screen (x, y, w, h, rows `width` pixels apart) needs
// offset + stride * h bytes of the file: the part at the bottom right runs past the picture's last
// row by x pixels, which the file's spare row holds.
TEST(Relay, EveryPartOfTheScreenFitsTheFileAsABuffer) {
    struct Case {
        int width, height, x, y, w, h;
    } cases[] = {
        {3, 2, 0, 0, 3, 2},            // the whole screen
        {3, 2, 2, 1, 1, 1},            // the last pixel
        {3840, 1080, 1920, 0, 1920, 1080},  // the right of two outputs side by side
        {2560, 2160, 640, 1080, 1920, 1080},  // below and right of a larger one
    };
    for (const Case& c : cases) {
        std::string error;
        uint32_t* pixels = nullptr;
        const int fd = MakeScreen(c.width, c.height, pixels, error);
        ASSERT_GE(fd, 0) << error;
        struct stat st {};
        ASSERT_EQ(fstat(fd, &st), 0);
        EXPECT_EQ(static_cast<size_t>(st.st_size), ScreenFileBytes(c.width, c.height));
        const size_t stride = static_cast<size_t>(c.width) * 4;
        const size_t needs = (static_cast<size_t>(c.y) * c.width + c.x) * 4 + stride * c.h;
        EXPECT_LE(needs, static_cast<size_t>(st.st_size)) << c.width << "x" << c.height << " part at " << c.x << "," << c.y;
        uint32_t* mapped = MapScreen(fd, c.width, c.height);
        ASSERT_NE(mapped, nullptr) << "the saver process maps the file with its spare row";
        UnmapScreen(mapped, c.width, c.height);
        UnmapScreen(pixels, c.width, c.height);
        close(fd);
    }
}

TEST(Relay, AScreenThatIsNotSealedIsRefused) {
    const int fd = memfd_create("plain", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(ScreenFileBytes(3, 2))), 0);  // the right size, no seals
    EXPECT_EQ(MapScreen(fd, 3, 2), nullptr);
    close(fd);
}

TEST(Relay, EventsTravelAsTheSeamsOwnAndNothingElsePasses) {
    Event key;
    key.type = EventType::KeyDown;
    key.vk = 0x41, key.alt = true, key.ctrl = true, key.repeat = true;
    Event click;
    click.type = EventType::ButtonDown;
    click.button = Button::Middle, click.x = -3, click.y = 900;
    for (const Event& e : {key, click}) {
        Event back;
        ASSERT_TRUE(FromWire(ToWire(e), back));
        EXPECT_EQ(back.type, e.type);
        EXPECT_EQ(back.vk, e.vk);
        EXPECT_EQ(back.alt, e.alt);
        EXPECT_EQ(back.shift, e.shift);
        EXPECT_EQ(back.ctrl, e.ctrl);
        EXPECT_EQ(back.repeat, e.repeat);
        EXPECT_EQ(back.button, e.button);
        EXPECT_EQ(back.x, e.x);
        EXPECT_EQ(back.y, e.y);
    }
    // The locker's own business never reaches the saver process, and nonsense is no event.
    Event ev;
    for (EventType t : {EventType::Terminate, EventType::Expose, EventType::CloseWindow, EventType::WindowMoved}) {
        Event e;
        e.type = t;
        EXPECT_FALSE(FromWire(ToWire(e), ev));
    }
    WireEvent bad = ToWire(click);
    bad.button = 7;
    EXPECT_FALSE(FromWire(bad, ev));
    bad = ToWire(click);
    bad.type = 200;
    EXPECT_FALSE(FromWire(bad, ev));
}

TEST(Relay, ACountBeyondItsArrayIsRefused) {
    Pair p;
    Message m;
    m.type = Type::Damage;
    m.count = kRectsPerMessage + 1;
    ASSERT_TRUE(Send(p.fd[0], m));
    m.type = Type::Check;
    m.count = kTextBytes + 1;
    ASSERT_TRUE(Send(p.fd[0], m));
    m.type = Type::Verdict;
    m.count = kNoteBytes + 1;
    ASSERT_TRUE(Send(p.fd[0], m));
    m.count = kNoteBytes;  // a note may fill its room
    ASSERT_TRUE(Send(p.fd[0], m));
    Message got;
    EXPECT_FALSE(Receive(p.fd[1], got));
    EXPECT_FALSE(Receive(p.fd[1], got));
    EXPECT_FALSE(Receive(p.fd[1], got));
    EXPECT_TRUE(Receive(p.fd[1], got));
}

TEST(Relay, APartOfAMessageIsRefused) {
    Pair p;
    const char few[10] = {};
    ASSERT_EQ(send(p.fd[0], few, sizeof few, 0), static_cast<ssize_t>(sizeof few));
    Message got;
    EXPECT_FALSE(Receive(p.fd[1], got));
}

TEST(Relay, AnEmptySocketWouldBlockAndAClosedOneEnds) {
    Pair p;
    Message got;
    bool wouldBlock = false;
    EXPECT_FALSE(Receive(p.fd[1], got, nullptr, &wouldBlock));
    EXPECT_TRUE(wouldBlock);
    close(p.fd[0]);
    p.fd[0] = -1;
    EXPECT_FALSE(Receive(p.fd[1], got, nullptr, &wouldBlock));
    EXPECT_FALSE(wouldBlock) << "the other end is gone";
}

TEST(Relay, ADescriptorNobodyAskedForIsClosed) {
    Pair p;
    int spare[2];
    ASSERT_EQ(pipe(spare), 0);
    Message m;
    m.type = Type::Input;
    ASSERT_TRUE(Send(p.fd[0], m, spare[0]));
    close(spare[0]);
    Message got;
    ASSERT_TRUE(Receive(p.fd[1], got));  // no place for a descriptor: it must not stay open
    char byte = 0;
    // With every read end closed, writing fails: the passed copy was closed too.
    const auto previous = signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(write(spare[1], &byte, 1), -1);
    signal(SIGPIPE, previous);
    close(spare[1]);
}

}  // namespace
}  // namespace win::backend::relay
