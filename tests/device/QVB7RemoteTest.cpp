// The remote-access client against the tests' own peer over in-memory connections: every
// exchange in protocol versions 1, 2 and 3 as the peer decodes it, and the result of every
// fault the peer can inject, on the virtual clock.
#include "device/QVB7Remote.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TestPeer.h"
#include "device/PeerConnection.h"
#include "platform/clock.h"
#include "platform/sim/memory_sockets.h"

namespace {

// The peer serves under this name and the tests connect to it, so both sides have to use the same
// constant.
constexpr const char* kHost = "peer.remote-test";

// Gives each test a fresh peer and a socket that starts unconnected. The client calls take the
// socket's address because they close it themselves when an exchange leaves the stream unusable,
// and Connected() then sees INVALID_SOCKET.
class RemoteTest : public ::testing::Test {
 protected:
  // The peer has to be serving before a test connects. The two registers hold different values, so
  // an answer meant for one cannot pass for the other's.
  void SetUp() override {
    peer_.Serve(kHost);
    peer_.scripted().registers[50] = 0x10294700u;
    peer_.scripted().registers[7] = 0x12345678u;
  }
  // Runs after tests that ended connected and after tests whose connection was already closed, so
  // the close has to accept INVALID_SOCKET too. The count of zero then shows that neither path
  // leaves an in-memory socket open.
  void TearDown() override {
    PeerClose(&socket_);
    EXPECT_EQ(plat::sim::OpenMemorySocketCount(), 0u);
  }
  // Connects and opens board 0 in `version`.
  void Open(std::uint32_t version) {
    // The version is set before the open exchange because the open's answer reports it; version_
    // is then what the later calls pass on. A failed ASSERT leaves this helper but not the test
    // that called it.
    peer_.SetVersion(version);
    ASSERT_EQ(PeerConnect(kHost, &socket_), 0);
    ASSERT_EQ(QVB7OpenRemote(&socket_, 0, 256, &handle_, &version_), kPeerSuccess);
    ASSERT_EQ(version_, version);
  }
  // With no query recorded yet it returns a default one, since back() on an empty vector is
  // undefined.
  PeerQuery LastQuery() const {
    const auto queries = peer_.Queries();
    return queries.empty() ? PeerQuery{} : queries.back();
  }
  bool Connected() const { return socket_ != plat::INVALID_SOCKET; }

  TestPeer peer_;
  plat::SOCKET socket_ = plat::INVALID_SOCKET;
  std::int32_t handle_ = -1;
  std::uint32_t version_ = 0;
};

// --- Every exchange in every version, as the peer decodes it ---------------------------------

class RemoteVersionTest : public RemoteTest, public ::testing::WithParamInterface<std::uint32_t> {};

// All exchanges run in order on one connection, and later steps use earlier ones: register 9,
// written here, is read back by the multi-register read. Word(n) takes a byte offset into the
// payload, not a word index.
TEST_P(RemoteVersionTest, EveryExchangeTravelsWithItsVersionsTagsAndOffsets) {
  const std::uint32_t version = GetParam();
  Open(version);
  const PeerQuery open = peer_.Queries().front();
  EXPECT_EQ(open.version, 3u);  // the open query always travels as version 3
  EXPECT_EQ(open.type, 2);
  EXPECT_EQ(open.payload.size(), 12u);
  EXPECT_EQ(open.Word(4), 256u);

  std::uint32_t value = 0;
  // Register 7 holds 0x12345678; masked with 0xFF00 that is 0x5600, and shifted right by 8 it is
  // 0x56. Mask and shift travel at offsets 12 and 16.
  ASSERT_EQ(QVB7ReadRegisterRemote(&socket_, handle_, version_, 7, &value, 0xFF00u, 8), kPeerSuccess);
  EXPECT_EQ(value, 0x56u);
  PeerQuery q = LastQuery();
  EXPECT_EQ(q.version, version);
  EXPECT_EQ(q.type, 4);
  EXPECT_EQ(q.header_type, 4u);
  EXPECT_EQ(q.payload.size(), 24u);
  EXPECT_EQ(static_cast<std::int32_t>(q.Word(0)), handle_);
  EXPECT_EQ(q.Word(4), 7u);
  EXPECT_EQ(q.Word(12), 0xFF00u);
  EXPECT_EQ(q.Word(16), 8u);

  // A write shifts the other way: 0xAB moved left by 4 is 0xAB0, which lies inside the mask 0xFF0.
  // The value travels at offset 8.
  ASSERT_EQ(QVB7WriteRegisterRemote(&socket_, handle_, version_, 9, 0xAB, 0xFF0u, 4), kPeerSuccess);
  q = LastQuery();
  EXPECT_EQ(q.type, 6);
  EXPECT_EQ(q.Word(4), 9u);
  EXPECT_EQ(q.Word(8), 0xABu);
  EXPECT_EQ(q.Word(12), 0xFF0u);
  EXPECT_EQ(q.Word(16), 4u);
  EXPECT_EQ(peer_.scripted().registers[9], 0xAB0u);

  // Each item takes 16 bytes after 16 leading ones, so three items make 16 + 3 * 16 = 64 bytes,
  // with the second item at offset 32 and the third at 48. The third reads back the earlier write:
  // 0xAB0 masked with 0xF0 is 0xB0, shifted right by 4 is 0xB.
  QVB7RegisterItem items[3] = {{50, 0, 0xFFFFFFFFu, 0}, {7, 0, 0xFFu, 0}, {9, 0, 0xF0u, 4}};
  // A marker value: a successful multi-register read must leave the failed-register output alone.
  std::uint32_t failed = 0xDEADu;
  ASSERT_EQ(QVB7ReadRegisterMultiRemote(&socket_, handle_, version_, 3, &failed, items), kPeerSuccess);
  EXPECT_EQ(items[0].value, 0x10294700u);
  EXPECT_EQ(items[1].value, 0x78u);
  EXPECT_EQ(items[2].value, 0xBu);
  EXPECT_EQ(failed, 0xDEADu);
  q = LastQuery();
  EXPECT_EQ(q.type, 16);
  EXPECT_EQ(q.payload.size(), 16u * 4);
  EXPECT_EQ(q.Word(4), 3u);
  EXPECT_EQ(q.Word(32), 7u);
  EXPECT_EQ(q.Word(40), 0xFFu);
  EXPECT_EQ(q.Word(56), 0xF0u);
  EXPECT_EQ(q.Word(60), 4u);

  ASSERT_EQ(QVB7WaitForInterruptRemote(&socket_, handle_, version_, 2, 45), kPeerSuccess);
  q = LastQuery();
  EXPECT_EQ(q.type, 10);
  EXPECT_EQ(q.payload.size(), 16u);
  EXPECT_EQ(q.Word(8), 2u);
  EXPECT_EQ(q.Word(12), 45u);

  // Command 3 needs no status buffer and travels as a control query, with the boolean argument at
  // offset 40 as a whole word.
  ASSERT_EQ(QVB7FrameRingRemote(&socket_, handle_, version_, 3, 2, true, nullptr), kPeerSuccess);
  q = LastQuery();
  EXPECT_EQ(q.type, 20);
  EXPECT_EQ(q.header_type, version == 1 ? 8u : 20u);  // version 1 writes 20 as 8
  EXPECT_EQ(q.payload.size(), 72u);
  EXPECT_EQ(q.Word(8), 3u);
  EXPECT_EQ(q.Word(12), 2u);
  EXPECT_EQ(q.Word(40), 1u);

  std::uint8_t status[80];
  // The fill shows which bytes the client leaves unwritten. The peer's byte i is i + 1, so a byte
  // copied from the wrong offset shows as well.
  std::memset(status, 0xCC, sizeof status);
  for (std::size_t i = 0; i < 80; ++i) peer_.scripted().status[i] = static_cast<std::uint8_t>(i + 1);
  ASSERT_EQ(QVB7FrameRingRemote(&socket_, handle_, version_, 4, 3, false, status), kPeerSuccess);
  q = LastQuery();
  EXPECT_EQ(q.type, 8);
  EXPECT_EQ(q.payload.size(), 104u);
  EXPECT_EQ(q.Word(8), 4u);
  EXPECT_EQ(q.Word(12), 3u);
  // Words, the 32 raw bytes and the flags carried; byte 71 and word 20 are not.
  for (std::size_t i : {0u, 1u, 2u, 3u, 16u, 19u, 24u, 40u, 55u, 56u, 60u, 64u, 67u}) EXPECT_EQ(status[i], i + 1) << i;
  for (std::size_t i : {20u, 23u, 71u}) EXPECT_EQ(status[i], 0xCC) << i;
  // The peer's bytes here are 69, 70, 71, 73, 74 and 75, yet each arrives as 1: a non-zero flag is
  // reduced to 1 rather than copied.
  for (std::size_t i : {68u, 69u, 70u, 72u, 73u, 74u}) EXPECT_EQ(status[i], 1) << i;

  QVB7BitFileInfo info;
  // The fill stands for whatever a caller's memory holds. It must neither be sent to the server
  // nor disappear from fields the client does not take.
  std::memset(&info, 0x77, sizeof info);
  info.fpgaSelector = 5;
  std::uint8_t* image = peer_.scripted().bit_file;
  auto put = [&](std::size_t at, std::uint32_t v) { std::memcpy(image + at, &v, 4); };
  put(0, 11);
  put(4, 12);
  put(8, 1028);
  put(12, 0x00123456u);
  std::memcpy(image + 16, "2026/12/19", 10);
  std::memcpy(image + 32, "06:11:56", 8);
  // The name occupies bytes 48 to 67 and the next field starts at 68, so no terminator arrives
  // with it. The client gives up the last character, the S, to end the string.
  std::memcpy(image + 48, "TWENTYCHARACTERNAMES", 20);  // fills its field: cut to end within it
  put(68, 3);
  put(88, 5);
  std::memcpy(image + 72, "xc7k160", 7);
  ASSERT_EQ(QVB7DriverGetBitFileInformationRemote(&socket_, handle_, version_, &info, 1), kPeerSuccess);
  q = LastQuery();
  EXPECT_EQ(q.type, 12);
  EXPECT_EQ(q.payload.size(), 1040u);
  EXPECT_EQ(q.Word(8), 1u);
  EXPECT_EQ(q.Word(12 + 88), 5u);
  // The record starts at offset 12 and is 1028 bytes long, which makes the 1040 in all. The
  // selector at 12 + 88 = 100 is its one filled word; the rest has to be zero, so the 0x77 fill
  // does not travel.
  for (std::size_t i = 12; i < 1040; ++i) {
    if (i < 100 || i >= 104) {
      ASSERT_EQ(q.payload[i], 0) << i;
    }
  }
  EXPECT_EQ(info.leadingWord0, 11u);
  EXPECT_EQ(info.recordSize, 1028u);
  EXPECT_EQ(info.bitstreamLength, 0x00123456u);
  EXPECT_STREQ(info.date, "2026/12/19");
  EXPECT_STREQ(info.time, "06:11:56");
  // Comparing all 20 bytes as a counted string includes the terminator, which a plain C string
  // comparison would not show.
  EXPECT_EQ(std::string(info.designName, 20), std::string("TWENTYCHARACTERNAME\0", 20));
  EXPECT_EQ(info.bitFileType, 3u);
  EXPECT_EQ(info.fpgaSelector, 5u);
  EXPECT_EQ(info.partName[0], 0x77);  // not taken

  QVB7BuildInfo build;
  std::memset(&build, 0x66, sizeof build);
  // Taken before the call so that the versions below 3 can prove that the refusal came without a
  // query.
  const std::size_t before = peer_.QueryCount();
  const PeerResult built = QVB7DriverGetBuildInformationRemote(&socket_, handle_, version_, &build);
  if (version == 3) {
    ASSERT_EQ(built, kPeerSuccess);
    EXPECT_EQ(LastQuery().type, 22);
    EXPECT_EQ(LastQuery().payload.size(), 2056u);
    EXPECT_EQ(build.word0, 0x01020304u);
    EXPECT_EQ(build.word1, 0x05060708u);
    EXPECT_STREQ(build.text, "VYX remote build 7");
  } else {
    EXPECT_EQ(built, kPeerNotBuilt);
    EXPECT_EQ(peer_.QueryCount(), before);  // nothing sent
    EXPECT_EQ(build.word0, 0x66666666u);
  }
  EXPECT_TRUE(Connected());
}

INSTANTIATE_TEST_SUITE_P(Versions, RemoteVersionTest, ::testing::Values(1u, 2u, 3u));

// Open() checks that version_ keeps the server's own number, so the fallback happens when an
// exchange is built and not by changing the stored version.
TEST_F(RemoteTest, ServerVersionsWithoutTablesOfTheirOwnSpeakVersionThree) {
  for (std::uint32_t version : {0u, 4u, 0xFFFFFFFFu}) {
    Open(version);
    std::uint32_t value = 0;
    ASSERT_EQ(QVB7ReadRegisterRemote(&socket_, handle_, version_, 7, &value, 0xFFFFFFFFu, 0), kPeerSuccess);
    EXPECT_EQ(LastQuery().tag, "Read1Q");
    EXPECT_EQ(value, 0x12345678u);
    // The next pass connects into the same variable. Without this close the earlier socket would
    // be lost and counted as open in TearDown.
    PeerClose(&socket_);
  }
}

// --- Faults -----------------------------------------------------------------------------------

struct ReadFaultCase {
  const char* name;
  PeerFault fault;
  PeerResult result;
  // A complete answer with the wrong content leaves the stream at a packet boundary, so the
  // connection can go on. A malformed, missing or overdue answer does not, and the client closes.
  bool stays_connected;
};

// Each case makes a fresh connection, injects one fault and then tries a second read. That shows
// both the result of the fault and whether the connection can still be used.
TEST_F(RemoteTest, ARegisterReadAnswersTheFaultsResultAndKeepsItsValue) {
  // The two-second limit covers the whole answer, not each part. Three chunks 500 ms apart span
  // 1000 ms and are accepted, while three chunks 1100 ms apart span 2200 ms and time out.
  const ReadFaultCase cases[] = {
      {"wrong type", {PeerFaultKind::kWrongType}, kPeerWrongReadResponse, true},
      {"query's tag", {PeerFaultKind::kWrongTag}, kPeerWrongReadResponse, true},
      {"another version's tag", {PeerFaultKind::kOtherVersionTag}, kPeerWrongReadResponse, true},
      {"handle -1", {PeerFaultKind::kInvalidHandle}, kPeerInvalidHandle, true},
      {"another handle", {PeerFaultKind::kOtherHandle}, kPeerInvalidHandle, true},
      {"success 0", {PeerFaultKind::kFailure}, kPeerReadFailed, true},
      {"40 bytes", {PeerFaultKind::kShort, 40}, kPeerMalformed, false},
      {"data length 8193", {PeerFaultKind::kDataLengthAbove}, kPeerMalformed, false},
      {"data length short by 4", {PeerFaultKind::kDataLengthShort, 4}, kPeerMalformed, false},
      {"three chunks", {PeerFaultKind::kChunks, 3, 500}, kPeerSuccess, true},
      {"chunks past 2 s", {PeerFaultKind::kChunks, 3, 1100}, kPeerTimeout, false},
      {"close", {PeerFaultKind::kClose}, kPeerServerClosed, false},
      {"silence", {PeerFaultKind::kSilence}, kPeerTimeout, false},
      {"1.9 s late", {PeerFaultKind::kLate, 0, 1900}, kPeerSuccess, true},
      {"2.5 s late", {PeerFaultKind::kLate, 0, 2500}, kPeerTimeout, false},
      {"version 2 header", {PeerFaultKind::kVersion, 2}, kPeerSuccess, true},
  };
  for (const ReadFaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    Open(3);
    // The fault goes to the next answer the peer gives, so it is added after the open exchange;
    // added earlier it would spoil the open instead.
    peer_.AddFault(c.fault);
    // A value no register holds, so that an output left alone can be told from one that was
    // written.
    std::uint32_t value = 0xFEEDu;
    const std::int64_t start = plat::clock::NowTicks();
    EXPECT_EQ(QVB7ReadRegisterRemote(&socket_, handle_, version_, 7, &value, 0xFFFFFFFFu, 0), c.result);
    // The bound holds for successes and failures alike: the answer that is 1.9 s late fits, and a
    // time-out may not run past 2000 ms on the virtual clock.
    EXPECT_LE(plat::clock::NowTicks() - start, 2000 * plat::clock::kTicksPerMillisecond);
    EXPECT_EQ(value, c.result == kPeerSuccess ? 0x12345678u : 0xFEEDu);
    EXPECT_EQ(Connected(), c.stays_connected);
    // A connection left open is in step: the next read is answered with its own value.
    if (Connected()) {
      value = 0;
      EXPECT_EQ(QVB7ReadRegisterRemote(&socket_, handle_, version_, 50, &value, 0xFFFFFFFFu, 0), kPeerSuccess);
      EXPECT_EQ(value, 0x10294700u);
    } else {
      EXPECT_EQ(QVB7ReadRegisterRemote(&socket_, handle_, version_, 50, &value, 0xFFFFFFFFu, 0), kPeerNoConnection);
    }
    PeerClose(&socket_);
    plat::clock::AdvanceMilliseconds(5000);  // anything late has come and gone
  }
}

// Each fault is used up by one exchange, so one is added before every call. Version 3 is needed
// because the build-information query is not sent in the others.
TEST_F(RemoteTest, EachExchangeAnswersItsOwnWrongResponseCode) {
  Open(3);
  std::uint32_t value = 0;
  std::uint8_t status[80] = {};
  QVB7BitFileInfo info{};
  QVB7BuildInfo build{};
  QVB7RegisterItem item{7, 0, 0xFFFFFFFFu, 0};
  std::uint32_t failed = 0;
  for (const PeerFaultKind kind : {PeerFaultKind::kWrongType, PeerFaultKind::kWrongTag}) {
    peer_.AddFault({kind});
    EXPECT_EQ(QVB7WriteRegisterRemote(&socket_, handle_, version_, 1, 1, 1, 0), kPeerWrongWriteResponse);
    peer_.AddFault({kind});
    EXPECT_EQ(QVB7WaitForInterruptRemote(&socket_, handle_, version_, 0, 10), kPeerWrongWaitResponse);
    peer_.AddFault({kind});
    // Command 1 travels as a control query and command 4 below as a status query. They are
    // different exchanges that share one wrong-response code.
    EXPECT_EQ(QVB7FrameRingRemote(&socket_, handle_, version_, 1, 2, false, nullptr), kPeerWrongFrameRingResponse);
    peer_.AddFault({kind});
    EXPECT_EQ(QVB7FrameRingRemote(&socket_, handle_, version_, 4, 2, false, status), kPeerWrongFrameRingResponse);
    peer_.AddFault({kind});
    EXPECT_EQ(QVB7DriverGetBitFileInformationRemote(&socket_, handle_, version_, &info, 0), kPeerWrongBitFileResponse);
    peer_.AddFault({kind});
    EXPECT_EQ(QVB7DriverGetBuildInformationRemote(&socket_, handle_, version_, &build), kPeerWrongBuildInfoResponse);
    peer_.AddFault({kind});
    EXPECT_EQ(QVB7ReadRegisterMultiRemote(&socket_, handle_, version_, 1, &failed, &item), kPeerWrongMultiReadResponse);
    peer_.AddFault({kind});
    EXPECT_EQ(QVB7ReadRegisterRemote(&socket_, handle_, version_, 7, &value, 1, 0), kPeerWrongReadResponse);
  }
  // After sixteen wrong answers on one connection these outputs still hold their starting values
  // and the stream is still in step.
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(item.value, 0u);
  EXPECT_EQ(failed, 0u);
  EXPECT_TRUE(Connected());
}

// Three stages: a control query answered with the wrong type, a version 1 connection where a good
// control exchange is followed by a mistagged status answer, and then commands that are refused
// without a query.
TEST_F(RemoteTest, AFrameRingQueryTakesOnlyItsOwnKindOfResponse) {
  // The status response answers a control query and the other way round: wrong, nothing written.
  Open(3);
  peer_.AddFault({PeerFaultKind::kWrongType});  // 21 -> 5 is not 9 either; use the version-1 alias below
  EXPECT_EQ(QVB7FrameRingRemote(&socket_, handle_, version_, 2, 2, false, nullptr), kPeerWrongFrameRingResponse);
  PeerClose(&socket_);
  // On version 1 the control response travels as type 9 with its own phrase; the status
  // response's phrase with type 9 is not a control response.
  Open(1);
  EXPECT_EQ(QVB7FrameRingRemote(&socket_, handle_, version_, 2, 2, false, nullptr), kPeerSuccess);
  std::uint8_t status[80];
  std::memset(status, 0xCC, sizeof status);
  peer_.AddFault({PeerFaultKind::kWrongTag});  // the status query's phrase on a status response
  EXPECT_EQ(QVB7FrameRingRemote(&socket_, handle_, version_, 4, 2, false, status), kPeerWrongFrameRingResponse);
  // The status answer was complete except for its tag, so the tag has to be checked before the
  // first byte is copied out.
  for (std::uint8_t byte : status) ASSERT_EQ(byte, 0xCC);
  // Commands the protocol does not carry: nothing sent.
  const std::size_t before = peer_.QueryCount();
  // Commands 1 to 4 are the ones accepted in these tests; the values here lie on both sides of
  // them, and the last is the largest a 32-bit command can hold.
  for (std::uint32_t command : {0u, 5u, 7u, 8u, 10u, 14u, 15u, 0xFFFFFFFFu}) {
    EXPECT_EQ(QVB7FrameRingRemote(&socket_, handle_, version_, command, 2, false, status), kPeerNotBuilt) << command;
  }
  // Command 4 delivers its answer through the status buffer, so a null one is refused before
  // sending. The control commands above accept null.
  EXPECT_EQ(QVB7FrameRingRemote(&socket_, handle_, version_, 4, 2, false, nullptr), kPeerNotBuilt);
  EXPECT_EQ(peer_.QueryCount(), before);
}

// The first copy is a complete, correct answer, so the first read succeeds. If the next read took
// the leftover copy it would report 0x12345678 for register 50.
TEST_F(RemoteTest, ADoubledAnswerNeverBecomesTheNextReadsValue) {
  Open(3);
  peer_.AddFault({PeerFaultKind::kDouble});
  std::uint32_t value = 0;
  ASSERT_EQ(QVB7ReadRegisterRemote(&socket_, handle_, version_, 7, &value, 0xFFFFFFFFu, 0), kPeerSuccess);
  EXPECT_EQ(value, 0x12345678u);
  // The second copy waits on the connection: out of step, closed, no value.
  value = 0xFEEDu;
  const std::size_t before = peer_.QueryCount();
  EXPECT_EQ(QVB7ReadRegisterRemote(&socket_, handle_, version_, 50, &value, 0xFFFFFFFFu, 0), kPeerMalformed);
  EXPECT_EQ(value, 0xFEEDu);
  // The unchanged count shows that the client looks for waiting bytes before it sends, so the
  // second read never reaches the server.
  EXPECT_EQ(peer_.QueryCount(), before);
  EXPECT_FALSE(Connected());
}

// The answer's length tells where it ends, so the nine extra bytes do not harm the read they
// follow. The next exchange finds them, here a write, so the check is not limited to reads.
TEST_F(RemoteTest, TrailingBytesPutTheConnectionOutOfStep) {
  Open(3);
  peer_.AddFault({PeerFaultKind::kTrailing, 9});
  std::uint32_t value = 0;
  ASSERT_EQ(QVB7ReadRegisterRemote(&socket_, handle_, version_, 7, &value, 0xFFFFFFFFu, 0), kPeerSuccess);
  EXPECT_EQ(QVB7WriteRegisterRemote(&socket_, handle_, version_, 7, 1, 1, 0), kPeerMalformed);
  EXPECT_FALSE(Connected());
}

// The close is noticed before sending and has its own result, distinct from stray bytes. Since no
// query went out, the caller can tell that the write did not reach the board.
TEST_F(RemoteTest, AConnectionTheServerClosedBetweenExchangesFailsTheNextBeforeSending) {
  Open(3);
  peer_.AddFault({PeerFaultKind::kAnswerThenClose});
  std::uint32_t value = 0;
  ASSERT_EQ(QVB7ReadRegisterRemote(&socket_, handle_, version_, 7, &value, 0xFFFFFFFFu, 0), kPeerSuccess);
  const std::size_t before = peer_.QueryCount();
  EXPECT_EQ(QVB7WriteRegisterRemote(&socket_, handle_, version_, 7, 1, 1, 0), kPeerServerClosed);
  EXPECT_EQ(peer_.QueryCount(), before);
  EXPECT_FALSE(Connected());
}

// The answer comes at 2600 ms, 600 ms after the limit. Closing at the time-out keeps it away from
// the next read, and the client does not reconnect by itself.
TEST_F(RemoteTest, ALateAnswerIsNeverTakenForTheNextExchange) {
  Open(3);
  peer_.AddFault({PeerFaultKind::kLate, 0, 2600});
  std::uint32_t value = 0xFEEDu;
  EXPECT_EQ(QVB7ReadRegisterRemote(&socket_, handle_, version_, 7, &value, 0xFFFFFFFFu, 0), kPeerTimeout);
  EXPECT_FALSE(Connected());
  plat::clock::AdvanceMilliseconds(1000);  // the late answer would have come by now
  EXPECT_EQ(QVB7ReadRegisterRemote(&socket_, handle_, version_, 50, &value, 0xFFFFFFFFu, 0), kPeerNoConnection);
  EXPECT_EQ(value, 0xFEEDu);
}

// The limit is the wait passed in plus 2000 ms, here 3000 + 2000 = 5000 ms. Answers after 3000 and
// 4900 ms are accepted; one after 5100 ms is not. With the plain two-second limit all three would
// fail.
TEST_F(RemoteTest, ARemoteWaitIsAwaitedForItsOwnTimeOutAndTwoSecondsMore) {
  Open(3);
  peer_.AddFault({PeerFaultKind::kLate, 0, 3000});  // the server answers when its 3 s wait ends
  EXPECT_EQ(QVB7WaitForInterruptRemote(&socket_, handle_, version_, 0, 3000), kPeerSuccess);
  EXPECT_TRUE(Connected());
  peer_.AddFault({PeerFaultKind::kLate, 0, 4900});
  EXPECT_EQ(QVB7WaitForInterruptRemote(&socket_, handle_, version_, 0, 3000), kPeerSuccess);
  peer_.AddFault({PeerFaultKind::kFailure});
  EXPECT_EQ(QVB7WaitForInterruptRemote(&socket_, handle_, version_, 0, 3000), kPeerWaitFailed);
  std::uint32_t value = 0;
  EXPECT_EQ(QVB7ReadRegisterRemote(&socket_, handle_, version_, 7, &value, 0xFFFFFFFFu, 0), kPeerSuccess);
  // One connect so far proves that the long waits and the failed one ran on the original
  // connection.
  EXPECT_EQ(peer_.Connects(), 1);
  peer_.AddFault({PeerFaultKind::kLate, 0, 5100});
  const std::int64_t start = plat::clock::NowTicks();
  EXPECT_EQ(QVB7WaitForInterruptRemote(&socket_, handle_, version_, 0, 3000), kPeerTimeout);
  // An exact comparison is possible because time passes on the virtual clock: the client gives up
  // at 5000 ms, neither earlier nor later.
  EXPECT_EQ(plat::clock::NowTicks() - start, 5000 * plat::clock::kTicksPerMillisecond);
  EXPECT_FALSE(Connected());
}

// --- Multi-register reads ---------------------------------------------------------------------

TEST_F(RemoteTest, MultiReadsThatWouldNotFitThePacketAreRefusedBeforeSending) {
  // More items than the largest count that is sent. The huge counts below go far past this array,
  // so they have to be refused before an item is read.
  std::vector<QVB7RegisterItem> items(600, QVB7RegisterItem{7, 0, 0xFFFFFFFFu, 0});
  struct Case {
    std::uint32_t version;
    std::uint32_t count;
    PeerResult result;
  };
  // At 16 bytes an item plus 16 leading ones, 510 items make 8176 bytes. Both 0xFFFFFFFF and
  // 0x0FFFFFFF items would come to 0 in 32-bit arithmetic and seem to fit, so the count itself has
  // to be limited. Version 1 has room for three items fewer, and a count of zero is still sent.
  const Case cases[] = {{3, 510, kPeerSuccess}, {3, 511, kPeerNotBuilt}, {3, 600, kPeerNotBuilt},
                        {3, 0xFFFFFFFFu, kPeerNotBuilt}, {3, 0x0FFFFFFFu, kPeerNotBuilt},
                        {2, 510, kPeerSuccess}, {1, 507, kPeerSuccess}, {1, 508, kPeerNotBuilt},
                        {1, 510, kPeerNotBuilt}, {3, 0, kPeerSuccess}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << " " << c.count);
    Open(c.version);
    const std::size_t before = peer_.QueryCount();
    std::uint32_t failed = 0xDEADu;
    EXPECT_EQ(QVB7ReadRegisterMultiRemote(&socket_, handle_, version_, c.count, &failed, items.data()), c.result);
    EXPECT_EQ(peer_.QueryCount(), before + (c.result == kPeerSuccess ? 1 : 0));
    // The last item shows that the answer was read to its end. The count check keeps the index
    // from falling below zero.
    if (c.result == kPeerSuccess && c.count > 0) {
      EXPECT_EQ(items[c.count - 1].value, 0x12345678u);
    }
    EXPECT_EQ(failed, 0xDEADu);
    // The array is shared by the cases, so values from one must not satisfy the next.
    for (auto& item : items) item.value = 0;
    PeerClose(&socket_);
  }
  EXPECT_EQ(PeerMaxMultiReadCount(3), 510u);
  EXPECT_EQ(PeerMaxMultiReadCount(1), 507u);
}

TEST_F(RemoteTest, AMultiReadResponseIsTakenInAnyNumberOfPiecesWithinItsTime) {
  // The largest response (8247 bytes) in pieces: each must come within 250 ms of the one
  // before, the whole within 750 ms of the query, however many pieces there are.
  constexpr std::uint32_t kCount = 510;
  for (std::uint32_t i = 0; i < kCount; ++i) peer_.scripted().registers[1000 + i] = 0xC0DE0000u + 3 * i;
  struct Case {
    std::uint32_t pieces;
    std::uint32_t gap_ms;
    PeerResult result;
    std::int64_t elapsed_ms;
  };
  for (const Case& c : {Case{8, 3, kPeerSuccess, 21}, Case{4, 240, kPeerSuccess, 720},
                        Case{8, 120, kPeerTimeout, 750}, Case{2, 260, kPeerTimeout, 250}}) {
    SCOPED_TRACE(testing::Message() << c.pieces << " pieces " << c.gap_ms << " ms apart");
    Open(3);
    std::vector<QVB7RegisterItem> items(kCount);
    for (std::uint32_t i = 0; i < kCount; ++i) items[i] = QVB7RegisterItem{1000 + i, 0, 0xFFFFFFFFu, 0};
    peer_.AddFault({PeerFaultKind::kChunks, c.pieces, c.gap_ms});
    std::uint32_t failed = 0xDEADu;
    const std::int64_t start = plat::clock::NowTicks();
    EXPECT_EQ(QVB7ReadRegisterMultiRemote(&socket_, handle_, version_, kCount, &failed, items.data()), c.result);
    EXPECT_EQ(plat::clock::NowTicks() - start, c.elapsed_ms * plat::clock::kTicksPerMillisecond);
    EXPECT_EQ(Connected(), c.result == kPeerSuccess);
    std::uint32_t first_wrong = 0;
    while (first_wrong < kCount &&
           items[first_wrong].value == (c.result == kPeerSuccess ? 0xC0DE0000u + 3 * first_wrong : 0u)) {
      ++first_wrong;
    }
    EXPECT_EQ(first_wrong, kCount) << "the first item with a wrong value";
    if (c.result == kPeerSuccess) {
      // Nothing of the response is left to be taken for the next answer.
      std::uint32_t value = 0;
      EXPECT_EQ(QVB7ReadRegisterRemote(&socket_, handle_, version_, 7, &value, 0xFFFFFFFFu, 0), kPeerSuccess);
      EXPECT_EQ(value, 0x12345678u);
    }
    PeerClose(&socket_);
    plat::clock::AdvanceMilliseconds(2000);
  }
}

TEST_F(RemoteTest, AFailedMultiReadTakesTheValuesBeforeItsFailingRegister) {
  Open(3);
  QVB7RegisterItem items[10];
  for (std::uint32_t i = 0; i < 10; ++i) {
    // Each item has its own register and a starting value of 0xAA, so the place of the failure can
    // be found from the register number and untouched items stand out.
    items[i] = QVB7RegisterItem{100 + i, 0xAAu, 0xFFFFFFFFu, 0};
    peer_.scripted().registers[100 + i] = 1000 + i;
  }
  // The server fails at the fourth item, register 103.
  peer_.scripted().failing_registers.insert(103);
  std::uint32_t failed = 0;
  EXPECT_EQ(QVB7ReadRegisterMultiRemote(&socket_, handle_, version_, 10, &failed, items), kPeerMultiReadFailed);
  // The output is the register number, 103, not the item's index, 3. Items 0 to 2 take 1000 to
  // 1002 and the rest keep 0xAA.
  EXPECT_EQ(failed, 103u);
  for (std::uint32_t i = 0; i < 10; ++i) EXPECT_EQ(items[i].value, i < 3 ? 1000 + i : 0xAAu) << i;

  // A failure naming a register no item has: no value is taken.
  for (auto& item : items) item.value = 0xAAu;
  peer_.scripted().failing_registers.clear();
  // Register 3 is not among 100 to 109, but 3 would be a valid index. A client that took it for
  // one would wrongly accept the first three values.
  peer_.AddFault({PeerFaultKind::kFailingRegister, 3});
  EXPECT_EQ(QVB7ReadRegisterMultiRemote(&socket_, handle_, version_, 10, &failed, items), kPeerMultiReadFailed);
  EXPECT_EQ(failed, 3u);
  for (const auto& item : items) EXPECT_EQ(item.value, 0xAAu);

  // Items that echo other registers than asked: wrong response, nothing taken.
  failed = 0;
  peer_.AddFault({PeerFaultKind::kEchoOther, 55});
  EXPECT_EQ(QVB7ReadRegisterMultiRemote(&socket_, handle_, version_, 10, &failed, items), kPeerWrongMultiReadResponse);
  // This answer is rejected as a whole, so unlike the failures above it does not report a register
  // either.
  EXPECT_EQ(failed, 0u);
  for (const auto& item : items) EXPECT_EQ(item.value, 0xAAu);
  EXPECT_TRUE(Connected());
}

// --- Connection --------------------------------------------------------------------------------

TEST_F(RemoteTest, NoConnectionAnswersMinusOneBeforeAnything) {
  std::uint32_t value = 0xFEEDu;
  QVB7BuildInfo build{};
  // The handle, version and arguments are plausible ones, so the missing connection is what
  // decides the result.
  EXPECT_EQ(QVB7ReadRegisterRemote(&socket_, 1, 3, 7, &value, 1, 0), kPeerNoConnection);
  EXPECT_EQ(QVB7WriteRegisterRemote(&socket_, 1, 3, 7, 1, 1, 0), kPeerNoConnection);
  EXPECT_EQ(QVB7WaitForInterruptRemote(&socket_, 1, 3, 0, 1), kPeerNoConnection);
  EXPECT_EQ(QVB7FrameRingRemote(&socket_, 1, 3, 1, 0, false, nullptr), kPeerNoConnection);
  EXPECT_EQ(QVB7DriverGetBuildInformationRemote(&socket_, 1, 3, &build), kPeerNoConnection);
  EXPECT_EQ(value, 0xFEEDu);
  // The calls report the missing connection and do not try to make one.
  EXPECT_EQ(peer_.Connects(), 0);
}

TEST_F(RemoteTest, AHostThatNeverAnswersTheConnectFailsAtTheConnectTimeOut) {
  peer_.SetSilentConnect(true);
  const std::int64_t start = plat::clock::NowTicks();
  EXPECT_EQ(PeerConnect(kHost, &socket_), -1);
  // The conversion makes the product 64 bits wide before it is multiplied. The socket of the
  // failed attempt has to be released too, as TearDown counts it.
  EXPECT_EQ(plat::clock::NowTicks() - start, std::int64_t{kPeerConnectTimeoutMs} * plat::clock::kTicksPerMillisecond);
  EXPECT_FALSE(Connected());
}

// Three opens use the same connection. The first two are refused but leave it open, which lets the
// next one be sent; the third ends with the peer closing it.
TEST_F(RemoteTest, AnOpenAnsweredWithHandleMinusOneIsRefused) {
  peer_.SetVersion(3);
  ASSERT_EQ(PeerConnect(kHost, &socket_), 0);
  peer_.AddFault({PeerFaultKind::kInvalidHandle});
  // Starting values that differ from what the peer would report, so a refused open that wrote
  // either output would show.
  std::int32_t handle = 5;
  std::uint32_t version = 9;
  EXPECT_EQ(QVB7OpenRemote(&socket_, 0, 256, &handle, &version), kPeerInvalidHandle);
  EXPECT_EQ(handle, 5);
  EXPECT_EQ(version, 9u);
  peer_.AddFault({PeerFaultKind::kWrongTag});
  EXPECT_EQ(QVB7OpenRemote(&socket_, 0, 256, &handle, &version), kPeerWrongOpenResponse);
  peer_.AddFault({PeerFaultKind::kClose});
  EXPECT_EQ(QVB7OpenRemote(&socket_, 0, 256, &handle, &version), kPeerServerClosed);
  EXPECT_FALSE(Connected());
}

}  // namespace
