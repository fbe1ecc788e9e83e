// The packet format and the tag tables: the layout of a built packet, the data-length limit,
// and the tables of every version against the phrase lengths both sides agree on and the
// tests' own peer's tables.
#include "device/PeerPacket.h"

#include <gtest/gtest.h>

#include <cstring>

#include "TestPeer.h"

namespace {

TEST(PeerTagTables, ThePeersPhrasesHaveTheLengthsBothSidesAgreeOn) {
  const std::size_t shared[] = {22, 18, 46, 39};
  const std::size_t version1[] = {39, 18, 36, 25, 24, 9, 29, 14, 29, 47, 90, 39, 15, 56, 11, 44, 35, 20};
  for (std::uint32_t version : {1u, 2u, 3u}) {
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(TestPeerTags(version)[i].size(), shared[i]) << version << " " << i;
  }
  ASSERT_EQ(TestPeerTags(1).size(), 22u);
  for (std::size_t i = 0; i < 18; ++i) EXPECT_EQ(TestPeerTags(1)[i + 4].size(), version1[i]) << i;
  EXPECT_EQ(TestPeerTags(2).size(), 22u);
  EXPECT_EQ(TestPeerTags(3).size(), 24u);
  EXPECT_EQ(TestPeerTags(3)[23], "GetBIR");
}

TEST(PeerTagTables, ClientAndPeerAgreeOnEveryTagAndNoVersionReadsBeyondItsRows) {
  for (std::uint32_t version : {0u, 1u, 2u, 3u, 4u, 0xFFFFFFFFu}) {
    const auto& table = TestPeerTags(version);
    for (std::uint32_t type = 0; type < 30; ++type) {
      const char* tag = PeerTagName(version, type);
      if (type < table.size()) {
        ASSERT_NE(tag, nullptr) << version << " " << type;
        EXPECT_EQ(tag, table[type]) << version << " " << type;
      } else {
        EXPECT_EQ(tag, nullptr) << version << " " << type;
      }
    }
  }
}

TEST(PeerPacketBuild, HeaderTagAndPayloadSitWhereTheFormatPutsThem) {
  PeerPacket packet;
  std::memset(packet.bytes, 0xEE, sizeof packet.bytes);
  std::uint8_t* payload = nullptr;
  ASSERT_TRUE(PeerNewPacket(&packet, 1, kPeerACCtrlQ, 72, &payload));
  PeerHeaderToNetwork(&packet);
  const std::size_t tag = 35;  // version 1's phrase for type 20
  const std::uint8_t header[12] = {0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, static_cast<std::uint8_t>(tag + 1 + 72)};
  EXPECT_EQ(std::memcmp(packet.bytes, header, 12), 0);
  for (std::size_t i = 12; i < 64; ++i) ASSERT_EQ(packet.bytes[i], 0) << i;
  EXPECT_EQ(packet.bytes[64 + tag], 0);
  EXPECT_EQ(payload, packet.bytes + 64 + tag + 1);
  for (std::size_t i = 64 + tag + 1; i < sizeof packet.bytes; ++i) ASSERT_EQ(packet.bytes[i], 0) << i;

  // Data length: tag + 1 + payload, at most 8192.
  EXPECT_TRUE(PeerNewPacket(&packet, 3, kPeerReadMQ, 8192 - 7, nullptr));
  EXPECT_FALSE(PeerNewPacket(&packet, 3, kPeerReadMQ, 8192 - 6, nullptr));
  EXPECT_FALSE(PeerNewPacket(&packet, 3, kPeerReadMQ, 0xFFFFFFFFu, nullptr));
  EXPECT_FALSE(PeerNewPacket(&packet, 2, kPeerGetBIQ, 0, nullptr));
}

}  // namespace
