// The locker's channel: whole messages only, a descriptor passed with the first, and a desktop
// picture that the receiving side can neither change nor resize.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "platform/backend/lock/relay.h"

namespace win::backend::relay {
namespace {

struct Pair {
    int fd[2] = {-1, -1};
    explicit Pair(int type = SOCK_SEQPACKET) { EXPECT_EQ(socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, fd), 0); }
    ~Pair() { close(fd[0]), close(fd[1]); }
};

TEST(Relay, AMessageArrivesWholeWithItsDescriptor) {
    Pair p;
    const std::vector<uint32_t> pixels = {1, 2, 3, 4, 5, 6};
    std::string error;
    const int picture = SharePicture(pixels.data(), 3, 2, 3, error);
    ASSERT_GE(picture, 0) << error;
    Message hello;
    hello.type = Type::Hello;
    hello.value = 0x400006;
    hello.width = 3, hello.height = 2;
    ASSERT_TRUE(Send(p.fd[0], hello, picture));
    close(picture);

    Message got;
    int fd = -1;
    ASSERT_TRUE(Receive(p.fd[1], got, &fd));
    EXPECT_EQ(got.type, Type::Hello);
    EXPECT_EQ(got.value, 0x400006u);
    ASSERT_GE(fd, 0);
    const uint32_t* mapped = MapPicture(fd, 3, 2);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(mapped, mapped + 6), pixels);
    UnmapPicture(mapped, 3, 2);
    // The picture is sealed: the saver process cannot write it or make it another size.
    EXPECT_EQ(mmap(nullptr, 24, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0), MAP_FAILED);
    EXPECT_NE(ftruncate(fd, 48), 0);
    EXPECT_EQ(MapPicture(fd, 4, 2), nullptr) << "a size other than the file's is refused";
    close(fd);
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
    signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(write(spare[1], &byte, 1), -1);
    close(spare[1]);
}

}  // namespace
}  // namespace win::backend::relay
