// The packets between the locker and the account-password helper: what decodes and what does not.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "auth/wire.h"

namespace auth {
namespace {

TEST(AuthWire, OnlyAKnownTypeWithItsExactLengthDecodes) {
    struct Case {
        std::string bytes;
        bool decodes;
    };
    const Case cases[] = {
        {std::string("T\x02\x00hi", 5), true},
        {std::string("I\x00\x00", 3), true},                 // an empty message
        {std::string("E\x03\x00hi", 5), false},              // says three, has two
        {std::string("E\x01\x00hi", 5), false},              // says one, has two
        {std::string("X\x02\x00hi", 5), false},              // no such type
        {std::string("T\x02", 2), false},                    // no whole header
        {std::string("I\x00\x02", 3) + std::string(512, 'a'), true},   // the bound itself
        {std::string("I\x01\x02", 3) + std::string(513, 'a'), false},  // beyond it
    };
    for (const Case& c : cases) {
        Packet type{};
        const char* payload = nullptr;
        size_t length = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(Decode(bytes, c.bytes.size(), type, payload, length), c.decodes) << c.bytes.substr(0, 8);
        if (c.decodes) {
            EXPECT_EQ(length, c.bytes.size() - kHeaderBytes);
        }
    }
    unsigned char out[kMaxPacket];
    EXPECT_EQ(Encode(Packet::Info, std::string(513, 'a').data(), 513, out), 0u) << "too long to send";
}

TEST(AuthWire, PacketsCrossASocketPairWhole) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    unsigned char buffer[kMaxPacket];
    Packet type{};
    const char* payload = nullptr;
    size_t length = 0;
    EXPECT_EQ(Receive(pair[0], buffer, false, type, payload, length), Received::WouldBlock);
    ASSERT_TRUE(Send(pair[1], Packet::Error, "gesperrt", 8));
    ASSERT_EQ(Receive(pair[0], buffer, false, type, payload, length), Received::Packet);
    EXPECT_EQ(type, Packet::Error);
    EXPECT_EQ(std::string(payload, length), "gesperrt");
    // A datagram longer than any packet is not cut to one.
    const std::string big(kMaxPacket + 1, 'I');
    ASSERT_EQ(send(pair[1], big.data(), big.size(), 0), static_cast<ssize_t>(big.size()));
    EXPECT_EQ(Receive(pair[0], buffer, false, type, payload, length), Received::Malformed);
    close(pair[1]);
    EXPECT_EQ(Receive(pair[0], buffer, false, type, payload, length), Received::End);
    close(pair[0]);
}

}  // namespace
}  // namespace auth
