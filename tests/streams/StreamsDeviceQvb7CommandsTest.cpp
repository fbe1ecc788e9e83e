// The capture device's control commands on nodes with one and two capture components, the
// frame waits on the virtual clock, the playout set-up, refused ring commands, playout
// writes and the serial transmit.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "streams/StreamsDataBuffer.h"
#include "streams/StreamsDataControl.h"
#include "streams/StreamsDataVideoImage.h"
#include "tests/streams/CaptureDeviceFixture.h"

namespace {

namespace D = StreamsDeviceParam;

struct RingCall {
  std::uint32_t command;
  std::uint32_t spec;
  bool operator==(const RingCall&) const = default;
};

// A stop is followed by the card's own status read and, when the ring has not stopped by
// then, an abort (commands 4 and 9): left out, to compare the node's own commands.
std::vector<RingCall> StopSteps(const std::vector<RingCall>& calls) {
  std::vector<RingCall> kept;
  for (const RingCall& c : calls) {
    if (c.command != 4 && c.command != 9) kept.push_back(c);
  }
  return kept;
}

class CommandTest : public CaptureDeviceTest {
 public:
  std::int32_t Send(StreamsDeviceQvb7& node, std::int64_t command) {
    StreamsDataControl control(StreamsControlParam::Command, 0);
    control.SetParam(StreamsControlParam::Command, command);
    return node.Write(&control);
  }
  // The ring commands of the log, status reads left out.
  std::vector<RingCall> RingCalls() {
    std::vector<RingCall> calls;
    for (const LoggedRequest& r : Log()) {
      if (IsRingCommand(r)) calls.push_back({RingCommand(r), RingSpec(r)});
    }
    return calls;
  }
  std::uint32_t PauseFlag() {
    for (const LoggedRequest& r : Log()) {
      if (IsRingCommand(r) && RingCommand(r) == kRingPause) return r.bytes.size() > 44 ? r.bytes[44] : 0xFF;
    }
    return 0xFF;
  }
};

TEST_F(CommandTest, CommandTableOnOneAndTwoCaptureComponents) {
  // Starts on spec 2 (and 3): a running ring. Stop waits for the stop to land.
  const std::vector<RingCall> start1 = {{kRingStart, 2}};
  const std::vector<RingCall> start2 = {{kRingStart, 2}, {kRingStart, 3}};
  struct Case {
    std::int64_t command;
    std::int32_t answer;
    std::vector<RingCall> one;  // the ring commands on a node with one capture component
    std::vector<RingCall> two;
  };
  const std::int64_t minus_2p32_plus_7 = 7 - (std::int64_t{1} << 32);
  const Case cases[] = {
      {7, 0, start1, start2},
      {11, 0, {{kRingPause, 2}}, {{kRingPause, 2}, {kRingPause, 3}}},
      {28, 0, {{kRingPause, 2}}, {{kRingPause, 2}, {kRingPause, 3}}},
      {29, 0, {{kRingPause, 2}}, {{kRingPause, 2}, {kRingPause, 3}}},
      {12, 0, {{kRingStop, 2}, {kRingFlush, 2}}, {{kRingStop, 2}, {kRingFlush, 2}, {kRingStop, 3}, {kRingFlush, 3}}},
      {30, 0, {{kRingFlush, 2}}, {{kRingFlush, 2}, {kRingFlush, 3}}},
      {21, 0, {}, {}},
      {31, 0, {}, {}},
      {43, 7, {}, {}},
      {34, 3, {}, {}},
      {35, 3, {}, {}},
      {0, 3, {}, {}},
      {8, 3, {}, {}},
      {-5, 3, {}, {}},
      {minus_2p32_plus_7, 3, {}, {}},
  };
  ASSERT_TRUE(machine().Configure("signal2=1080i59.94"));
  for (int channels : {1, 2}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << channels << " channel(s), command " << c.command);
      StreamsDeviceQvb7& node = Open([&](StreamsDataDevice& s) { s.SetParam(D::Flags, channels == 2 ? 3 : 1); });
      ASSERT_EQ(open_status_, StreamsStatus::Ok);
      if (c.command == 11 || c.command == 28 || c.command == 29 || c.command == 12) {
        ASSERT_EQ(Send(node, 7), 0);
      }
      machine().ClearLogs();
      const std::int64_t before = plat::clock::NowTicks();
      EXPECT_EQ(Send(node, c.command), c.answer);
      const std::vector<RingCall> expected = channels == 2 ? c.two : c.one;
      std::vector<RingCall> got;
      for (const RingCall& call : StopSteps(RingCalls())) got.push_back(call);
      EXPECT_EQ(got, expected);
      if (c.command == 28) {
        EXPECT_EQ(PauseFlag(), 1u);
      }
      if (c.command == 11 || c.command == 29) {
        EXPECT_EQ(PauseFlag(), 0u);
      }
      // The frame wait before start, pause and stop is made on capture component 2 only;
      // commands 21 and 31 wait on their component card: a field of 1080i at most twice.
      const std::int64_t waited = plat::clock::NowTicks() - before;
      const bool waits_on_second = channels == 2 && (c.command == 7 || c.command == 11 || c.command == 12 ||
                                                     c.command == 28 || c.command == 29);
      if (c.command == 21 || c.command == 31 || waits_on_second) {
        EXPECT_GT(waited, 0);
      } else if (c.command != 12) {
        EXPECT_EQ(waited, 0);
      }
      node.Close();
    }
  }
}

TEST_F(CommandTest, AFrameWaitEndsOnTheRightFieldOrFrame) {
  // Interlaced: one or two vertical interrupts, ending on field 0 (register 21 bit 23 clear
  // after the wait); progressive: the next interrupt.
  for (QVB7VideoFormat format : {kQVB7Format1080i5994, kQVB7Format720p5994}) {
    SCOPED_TRACE(format);
    StreamsDeviceQvb7& node = Open();
    ASSERT_TRUE(node.Table().component1->SetVideoFormat(format));
    for (int i = 0; i < 3; ++i) {
      machine().ClearLogs();
      const std::int64_t before = plat::clock::NowTicks();
      EXPECT_EQ(Send(node, 21), 0);
      const std::int64_t waited = plat::clock::NowTicks() - before;
      std::uint32_t field = 0xFF;
      node.Table().component1->ReadRegister(21, &field, 0x800000, 23);
      if (format == kQVB7Format1080i5994) {
        EXPECT_EQ(field, 0u);
        EXPECT_LE(waited, 2 * 166834);  // two fields of 59.94 Hz, in 100 ns ticks
      } else {
        EXPECT_LE(waited, 166834);
      }
      EXPECT_GT(waited, 0);
    }
    node.Close();
  }
}

TEST_F(CommandTest, ARefusedRingCommandAnswers7) {
  for (std::int64_t command : {7, 11, 12, 30}) {
    SCOPED_TRACE(command);
    StreamsDeviceQvb7& node = Open();
    machine().RefuseRequests(kIdRingControl, 1);
    EXPECT_EQ(Send(node, command), StreamsStatus::DeviceFailed);
    machine().ClearFaults();
    node.Close();
  }
}

TEST_F(CommandTest, ARefusedPlayoutInitialisationAnswers7) {
  for (std::int64_t command : {39, 40, 41}) {
    SCOPED_TRACE(command);
    StreamsDeviceQvb7& node = Open();
    RefuseRingCommands();
    EXPECT_EQ(Send(node, command), StreamsStatus::DeviceFailed);
    machine().ClearFaults();
    EXPECT_EQ(RingState(kQVB7ChannelSpecPlayout1), 0u);
    node.Close();
  }
}

TEST_F(CommandTest, StopThenStartAgainWithoutANewSetUp) {
  StreamsDeviceQvb7& node = Open();
  ASSERT_EQ(Send(node, 7), 0);
  machine().ClearLogs();
  ASSERT_EQ(Send(node, 12), 0);
  // The start goes to the stopped channel as it is; the simulated card starts only an
  // initialised ring, and its refusal is the answer.
  EXPECT_EQ(Send(node, 7), StreamsStatus::DeviceFailed);
  std::vector<RingCall> got;
  for (const RingCall& call : StopSteps(RingCalls())) got.push_back(call);
  EXPECT_EQ(got, (std::vector<RingCall>{{kRingStop, 2}, {kRingFlush, 2}, {kRingStart, 2}}));
}

TEST_F(CommandTest, PlayoutSetUpStopsTheCaptureRingFirst) {
  ASSERT_TRUE(machine().Configure("signal2=1080i59.94"));
  StreamsDeviceQvb7& node = Open([](StreamsDataDevice& s) { s.SetParam(D::Flags, 3); });
  ASSERT_EQ(Send(node, 7), 0);
  machine().ClearLogs();
  ASSERT_EQ(Send(node, 40), 0);
  const auto& t = node.Table();
  // Three frames halved to one a channel: frame 0 on spec 0, frame 1 on spec 1.
  EXPECT_EQ(t.capture1->channel_spec(), 0u);
  EXPECT_EQ(t.capture2->channel_spec(), 1u);
  EXPECT_EQ(std::pair(t.capture1->start_frame(), t.capture1->end_frame()), std::pair(0, 0));
  EXPECT_EQ(std::pair(t.capture2->start_frame(), t.capture2->end_frame()), std::pair(1, 1));
  std::vector<RingCall> got;
  for (const RingCall& call : StopSteps(RingCalls())) got.push_back(call);
  EXPECT_EQ(got, (std::vector<RingCall>{{kRingStop, 2}, {kRingStop, 0}, {kRingInit, 0}, {kRingStop, 3}, {kRingStop, 1},
                                        {kRingInit, 1}}));
  // 39 takes 2 frames, 41 the settings' buffer frames (8 halved to 4).
  ASSERT_EQ(Send(node, 39), 0);
  EXPECT_EQ(std::pair(t.capture2->start_frame(), t.capture2->end_frame()), std::pair(1, 1));
  ASSERT_EQ(Send(node, 41), 0);
  EXPECT_EQ(std::pair(t.capture2->start_frame(), t.capture2->end_frame()), std::pair(4, 7));
  // Frames 0 (41 with buffer frames 0): an empty ring is refused.
  StreamsDataDevice settings;
  node.GetData(&settings);
  settings.SetParam(D::BufferFrames, 0);
  node.SetData(&settings);
  EXPECT_EQ(Send(node, 41), StreamsStatus::DeviceFailed);
}

TEST_F(CommandTest, PlayoutWriteOfASingleImage) {
  StreamsDeviceQvb7& node = Open();
  ASSERT_EQ(Send(node, 39), 0);
  ASSERT_EQ(Send(node, 7), 0);
  StreamsDataVideoImage image;
  image.SetParam(StreamsVideoImageParam::Width, 1920);
  image.SetParam(StreamsVideoImageParam::Height, 1080);
  image.SetParam(StreamsVideoImageParam::RowBytes, 5120);
  image.SetParam(StreamsVideoImageParam::Fourcc, 0x76323130);
  image.SetParam(StreamsVideoImageParam::DataSize, 5120 * 1080);
  machine().ClearLogs();
  // The playout ring of two frames holds none: the image goes out through spec 0.
  EXPECT_EQ(node.Write(&image), StreamsStatus::Ok);
  std::size_t transfers = 0;
  for (const LoggedRequest& r : Log()) {
    if (r.id == kIdTransfer) {
      ++transfers;
      EXPECT_EQ(Bytes32(r, 32), 0u);
    }
  }
  EXPECT_EQ(transfers, 1u);
  // A full playout ring: 13, nothing sent.
  machine().EditBoard(key_, [](plat::sim::Board& b) { b.frame_rings().ForceStatus(0, 3, 1); });
  machine().ClearLogs();
  EXPECT_EQ(node.Write(&image), StreamsStatus::NotReady);
  for (const LoggedRequest& r : Log()) EXPECT_NE(r.id, kIdTransfer);
  // Room is fewer frames waiting than last minus first, in signed arithmetic: a card answering
  // a last frame below its first has no room, however few frames wait.
  struct RangeCase {
    const char* what;
    std::uint32_t first, last, level;
    bool room;
  };
  const RangeCase ranges[] = {
      {"one frame of room", 0, 1, 0, true},
      {"as many waiting as the span", 0, 1, 1, false},
      {"an empty span", 3, 3, 0, false},
      {"last below first", 5, 2, 0, false},
      {"last one past the top", 0xFFFFFFFFu, 0, 0, false},
      {"the widest span", 0, 0xFFFFFFFFu, 0xFFFFFFFEu, true},
  };
  for (const RangeCase& c : ranges) {
    SCOPED_TRACE(c.what);
    machine().EditBoard(key_, [&c](plat::sim::Board& b) {
      b.frame_rings().ForceStatus(0, 3, c.level);
      b.frame_rings().ForceRange(0, c.first, c.last);
    });
    machine().ClearLogs();
    const std::int32_t answer = node.Write(&image);
    bool sent = false;
    for (const LoggedRequest& r : Log()) sent = sent || r.id == kIdTransfer;
    EXPECT_EQ(sent, c.room);
    if (!c.room) {
      EXPECT_EQ(answer, StreamsStatus::NotReady);
    }
  }
}

TEST_F(CommandTest, SerialTransmitSendsEachByteAndCountsWhatWent) {
  struct Case {
    const char* what;
    std::int64_t length;
    int failing_write;  // -1: none
    std::int64_t done;
    std::int32_t answer;
    std::vector<std::uint8_t> sent;
  };
  const Case cases[] = {
      {"three bytes", 3, -1, 3, 0, {0x10, 0xFF, 0x00}},
      {"no bytes", 0, -1, 0, 0, {}},
      {"a negative length", -4, -1, 0, 0, {}},
      {"the first write fails", 3, 0, 0, 7, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(machine().Configure(""));
    StreamsDeviceQvb7& node = Open([](StreamsDataDevice& s) { s.SetParam(D::CardMask, 1); });
    if (c.failing_write == 0) {
      ASSERT_TRUE(machine().FailRegisterWrite(key_, 70, -1));
    }
    std::uint8_t bytes[3] = {0x10, 0xFF, 0x00};
    StreamsDataBuffer buffer;
    buffer.Describe(bytes, c.length);
    EXPECT_EQ(node.Write(&buffer), c.answer);
    EXPECT_EQ(buffer.Record().done_count, c.done);
    EXPECT_EQ(machine().Rs422Sent(key_), c.sent);
    machine().ClearFaults();
    node.Close();
  }
  // Without the port: 7; without data: 18.
  StreamsDeviceQvb7& node = Open();
  StreamsDataBuffer empty;
  EXPECT_EQ(node.Write(&empty), StreamsStatus::DeviceFailed);
  node.Close();
  StreamsDeviceQvb7& port = Open([](StreamsDataDevice& s) { s.SetParam(D::CardMask, 1); });
  EXPECT_EQ(port.Write(&empty), StreamsStatus::NoData);
}

}  // namespace
