// The capture device node's open and close on the simulated board: the requests in order per
// handle, the board's state after the close, the settings that choose the card objects, a
// board owned elsewhere, and a closed node's answers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "streams/StreamsDataBuffer.h"
#include "streams/StreamsDataControl.h"
#include "streams/StreamsDataVideoImage.h"
#include "tests/streams/CaptureDeviceFixture.h"
#include "tests/streams/TestDataKinds.h"

namespace {

namespace D = StreamsDeviceParam;

// Register numbers of the simulated board. The tests read them through Reg and find them in the
// request log by the reg field, so one constant serves both the state checks and the order checks.
constexpr std::uint32_t kControlMode = 10270;
constexpr std::uint32_t kBoardInUse = 10374;
constexpr std::uint32_t kOwnerPid = 10184;
constexpr std::uint32_t kOwnerApp = 10185;
constexpr std::uint32_t kUseCount = 10055;
constexpr std::uint32_t kRs422Control = 72;
constexpr std::uint32_t kAudioControl1 = 24;

// Counts writes only, because a read of the same registers claims nothing and may come earlier in
// the log.
bool IsOwnerWrite(const LoggedRequest& r) {
  return r.id == kIdRegister && r.IsSet() && (r.reg == kOwnerPid || r.reg == kOwnerApp || r.reg == kUseCount);
}
// Registers 1 and 5 are the control registers that the first and second capture channel report
// through control_register(). Writes to these four registers are the ones that must wait until the
// board has been claimed.
bool IsGuardedWrite(const LoggedRequest& r) {
  return r.id == kIdRegister && r.IsSet() && (r.reg == kControlMode || r.reg == kBoardInUse || r.reg == 1 || r.reg == 5);
}
bool IsSubscription(const LoggedRequest& r) { return r.id == kIdSubscribe; }

// Answers log.size() when nothing matches. On the left of EXPECT_LT a missing request therefore
// fails the check, while on the right it lets it pass, so a right-hand request needs a check of
// its own. The predicate is a plain function pointer, which a lambda with captures cannot become.
std::size_t FirstIndex(const std::vector<LoggedRequest>& log, bool (*pred)(const LoggedRequest&)) {
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (pred(log[i])) return i;
  }
  return log.size();
}
// Uses the same log.size() answer for no match as FirstIndex. A check such as "last subscription
// before first ring command" thus fails if there was no subscription at all.
std::size_t LastIndex(const std::vector<LoggedRequest>& log, bool (*pred)(const LoggedRequest&)) {
  std::size_t last = log.size();
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (pred(log[i])) last = i;
  }
  return last;
}

TEST_F(CaptureDeviceTest, OpenAndCloseOnTheDefaultBoardInOrderAndBackAsBefore) {
  // The value 3 differs from the 1 that the open writes, so finding 3 again after the close shows
  // that the earlier value was saved and put back, not just cleared.
  SetReg(kControlMode, 3);
  SetReg(kBoardInUse, 0);
  const std::uint32_t rs422_before = Reg(kRs422Control);
  machine().ClearLogs();

  StreamsDeviceQvb7& node = Open();
  ASSERT_EQ(open_status_, StreamsStatus::Ok);
  const StreamsDeviceQvb7CardTable& t = node.Table();
  EXPECT_TRUE(t.component1 && t.component2 && t.owner && t.status && t.capture1);
  EXPECT_FALSE(t.component3 || t.rs422 || t.capture2);
  // 62 is 2 + 4 + 8 + 16 + 32. Bit 0 is clear, and that is why rs422 is not made here; the cases
  // with mask 63 in OpenVariants set it.
  EXPECT_EQ(t.card_mask, 62);
  EXPECT_EQ(t.capture1->channel_spec(), 2u);
  EXPECT_EQ(t.capture1->control_register(), 1u);
  // A single channel gets the whole range of eight frames. With two channels the same range is
  // split into 0 to 3 and 4 to 7.
  EXPECT_EQ(t.capture1->start_frame(), 0);
  EXPECT_EQ(t.capture1->end_frame(), 7);
  // Open: control mode 1 for the node's life, the owner registered, the audio control of
  // channel 1 with bit 31 and the board's sixteen channels (bit 20).
  EXPECT_EQ(Reg(kControlMode), 1u);
  EXPECT_EQ(Reg(kOwnerApp), k8BIM);
  EXPECT_NE(Reg(kOwnerPid), 0u);
  // The mask picks bits 31, 20 and 16. The expected value has 31 and 20 set and 16 clear, so a
  // stray bit 16 fails the check, while the other bits of the register are left out of it.
  EXPECT_EQ(Reg(kAudioControl1) & 0x80110000u, 0x80100000u);

  // A copy of the log is kept because the logs are cleared before the close, and the handle that
  // initialised the ring is looked up in it afterwards.
  const std::vector<LoggedRequest> open_log = Log();
  // The owner has to be registered before the first guarded write, or the node would be changing a
  // board it has not claimed.
  EXPECT_LT(FirstIndex(open_log, IsOwnerWrite), FirstIndex(open_log, IsGuardedWrite));
  EXPECT_LT(LastIndex(open_log, IsSubscription), FirstIndex(open_log, IsRingCommand));
  // On spec 2 the initialisation (frames 0 to 7) follows a stop.
  std::vector<std::uint32_t> spec2;
  for (const LoggedRequest& r : open_log) {
    if (IsRingCommand(r) && RingSpec(r) == 2) spec2.push_back(RingCommand(r));
  }
  // Comparing the whole list also rules out any further ring command on spec 2 during the open,
  // and it proves that the log holds ring commands, which the order check above takes for granted.
  ASSERT_EQ(spec2, (std::vector<std::uint32_t>{kRingStop, kRingInit}));
  for (const LoggedRequest& r : open_log) {
    if (IsRingInit(r)) {
      // Bytes 32 and 36 of an initialisation request carry the first and last frame, so the
      // request must agree with start_frame() and end_frame() of the card object.
      EXPECT_EQ(Bytes32(r, 32), 0u);
      EXPECT_EQ(Bytes32(r, 36), 7u);
    }
  }
  EXPECT_EQ(sink_.lines, std::vector<std::string>{"Open: StreamsDeviceQvb7\n"});

  // The open already sent a stop on spec 2. Without clearing here, the searches for a stop below
  // could be satisfied by that one instead of the one the close sends.
  machine().ClearLogs();
  EXPECT_EQ(node.Close(), StreamsStatus::Ok);
  const std::vector<LoggedRequest> close_log = Log();
  // The capture channel is stopped on its own handle, which then closes; the control mode
  // goes back before the ownership is released, after the last frame-ring command.
  bool stopped = false;
  for (const LoggedRequest& r : close_log) {
    if (IsRingCommand(r) && RingCommand(r) == kRingStop && RingSpec(r) == 2) stopped = true;
  }
  EXPECT_TRUE(stopped);
  // The last use goes by the forced release of the owner's process id (10186).
  auto is_release = [](const LoggedRequest& r) {
    return r.id == kIdRegister && r.IsSet() && (r.reg == 10056 || r.reg == 10186);
  };
  // Both indices start at the size, meaning not found. The loop keeps the first release but the
  // last write of the control mode, which is the strictest pairing: every such write must come
  // before any release. If the mode were never written back, mode_back would stay at the size and
  // the comparison with release would fail.
  std::size_t release = close_log.size();
  std::size_t mode_back = close_log.size();
  for (std::size_t i = 0; i < close_log.size(); ++i) {
    if (is_release(close_log[i]) && release == close_log.size()) release = i;
    if (IsWrite(close_log[i], kControlMode)) mode_back = i;
  }
  ASSERT_LT(release, close_log.size());
  EXPECT_LT(mode_back, release);
  EXPECT_LT(LastIndex(close_log, IsRingCommand), release);

  EXPECT_EQ(machine().OpenHandleCount(), 0u);
  EXPECT_EQ(Reg(kControlMode), 3u);
  EXPECT_EQ(Reg(kBoardInUse), 0u);
  EXPECT_EQ(Reg(kRs422Control), rs422_before);
  EXPECT_EQ(Reg(kOwnerPid), 0u);
  EXPECT_EQ(Reg(kOwnerApp), 0u);
  EXPECT_EQ(Reg(kUseCount), 0u);
  EXPECT_EQ(machine().SubscriptionCount(key_), 0u);
  EXPECT_EQ(sink_.lines.back(), "Close: StreamsDeviceQvb7\n");
  EXPECT_FALSE(node.Table().HoldsCards());
  // The handle that initialised spec 2 is the one that stopped it at the close, before it
  // closed.
  const auto init = std::find_if(open_log.begin(), open_log.end(), [](const LoggedRequest& r) { return IsRingInit(r); });
  // Must stop the test here, since init is dereferenced next and may not be the end iterator.
  ASSERT_NE(init, open_log.end());
  const std::vector<LoggedRequest> capture_log = machine().Log(init->handle);
  EXPECT_TRUE(std::any_of(capture_log.begin(), capture_log.end(), [](const LoggedRequest& r) {
    return IsRingCommand(r) && RingCommand(r) == kRingStop && RingSpec(r) == 2;
  }));
  // Spec 2 is stopped over the range the open gave it.
  machine().EditBoard(key_, [](plat::sim::Board& b) {
    const plat::sim::Ring* ring = b.frame_rings().Find(2);
    EXPECT_EQ(ring->state, plat::sim::kRingStopped);
    // Stopping a ring leaves its frame range in place, so the range can still be read after the
    // node has closed.
    EXPECT_EQ(std::pair(ring->first, ring->last), std::pair(0u, 7u));
  });
}

// One open per case on a fresh machine: the answer, the cards made, and what the board kept.
TEST_F(CaptureDeviceTest, OpenVariants) {
  using Edit = std::function<void(StreamsDataDevice&)>;
  using Check = std::function<void(CaptureDeviceTest&, StreamsDeviceQvb7&)>;
  // The inner lambda copies id and v because it is stored in the case table and runs long after
  // set has returned.
  auto set = [](std::int32_t id, std::int64_t v) -> Edit { return [=](StreamsDataDevice& s) { s.SetParam(id, v); }; };
  auto nothing_made = [](CaptureDeviceTest&, StreamsDeviceQvb7& n) { EXPECT_FALSE(n.Table().HoldsCards()); };
  auto init_options = [](CaptureDeviceTest& f) {
    std::vector<std::vector<std::uint8_t>> options;
    for (const LoggedRequest& r : f.Log()) {
      if (IsRingInit(r)) options.push_back(InitOptions(r));
    }
    return options;
  };
  // The machine text goes to Configure, edit changes the settings before the open, and status is
  // the answer expected from the open. The check runs while the node is still as the open left it,
  // so a case that looks at the state after a close has to call Close itself.
  struct Case {
    const char* what;
    const char* machine;
    Edit edit;
    std::int32_t status;
    Check check;
  };
  // The Flags values are sums of bits: 1 is video, 2 the second channel, 4 audio and 8 timecode.
  // So 3, 5 and 9 each add one feature to video, while 2 alone asks for a capture without video
  // and is refused.
  const Case cases[] = {
      {"card mask 0", "", set(D::CardMask, 0), StreamsStatus::Ok, nothing_made},
      {"capture with direction 0", "", set(D::Direction, 0), StreamsStatus::NotSupported,
       [](CaptureDeviceTest&, StreamsDeviceQvb7& n) { EXPECT_FALSE(n.Table().capture1); }},
      {"capture without the video flag", "", set(D::Flags, 2), StreamsStatus::NotSupported,
       [](CaptureDeviceTest&, StreamsDeviceQvb7& n) { EXPECT_FALSE(n.Table().capture1); }},
      {"no capture bit: direction not read", "", [](StreamsDataDevice& s) {
         // 12 is 4 + 8, the owner and status objects without a capture bit. Direction 0, which is
         // refused when a capture is asked for, then has no effect.
         s.SetParam(D::CardMask, 12);
         s.SetParam(D::Direction, 0);
       },
       StreamsStatus::Ok, [](CaptureDeviceTest&, StreamsDeviceQvb7& n) { EXPECT_TRUE(n.Table().owner && n.Table().status); }},
      {"index -1", "", set(D::BoardIndex, -1), StreamsStatus::NotSupported, nothing_made},
      {"index -2", "", set(D::BoardIndex, -2), StreamsStatus::NotSupported, nothing_made},
      {"index beyond the boards", "", set(D::BoardIndex, 1), StreamsStatus::NotSupported, nothing_made},
      {"no board", "boards=0", {}, StreamsStatus::NotSupported, nothing_made},
      {"two channels", "", set(D::Flags, 3), StreamsStatus::Ok,
       [](CaptureDeviceTest&, StreamsDeviceQvb7& n) {
         const auto& t = n.Table();
         ASSERT_TRUE(t.capture1 && t.capture2);
         EXPECT_EQ(t.capture1->channel_spec(), 2u);
         EXPECT_EQ(t.capture2->channel_spec(), 3u);
         EXPECT_EQ(t.capture2->control_register(), 5u);
         EXPECT_EQ(std::pair(t.capture1->start_frame(), t.capture1->end_frame()), std::pair(0, 3));
         EXPECT_EQ(std::pair(t.capture2->start_frame(), t.capture2->end_frame()), std::pair(4, 7));
       }},
      {"audio flag", "", set(D::Flags, 5), StreamsStatus::Ok,
       [&](CaptureDeviceTest& f, StreamsDeviceQvb7& n) {
         EXPECT_EQ(f.Reg(kBoardInUse), 1u);
         // Audio sets option byte 0 and timecode, in the next case, byte 1; byte 3 is 1 in both.
         // The outer list has one entry, so exactly one ring was initialised.
         EXPECT_EQ(init_options(f), (std::vector<std::vector<std::uint8_t>>{{1, 0, 0, 1, 0, 0, 0, 0}}));
         // Closing here lets the check read the register afterwards. The loop closes the node
         // again, which a closed node accepts.
         n.Close();
         EXPECT_EQ(f.Reg(kBoardInUse), 0u);
       }},
      {"timecode flag", "", set(D::Flags, 9), StreamsStatus::Ok,
       [&](CaptureDeviceTest& f, StreamsDeviceQvb7&) {
         EXPECT_EQ(init_options(f), (std::vector<std::vector<std::uint8_t>>{{0, 1, 0, 1, 0, 0, 0, 0}}));
       }},
      {"RS-422 present", "", set(D::CardMask, 63), StreamsStatus::Ok,
       [](CaptureDeviceTest& f, StreamsDeviceQvb7& n) {
         // The board kept bits 1 and 9 before the open (bit 8, the port, is the board's).
         ASSERT_TRUE(n.Table().rs422);
         std::vector<std::uint32_t> written;
         for (const LoggedRequest& r : f.Log()) {
           if (IsWrite(r, kRs422Control)) written.push_back(r.value);
         }
         // 0x3CB is 0x202 with 0x1C9 added, so bits 1 and 9 survive the open. The list of one
         // value also demands that the register is written just once.
         EXPECT_EQ(written, std::vector<std::uint32_t>{0x3CBu});
         EXPECT_TRUE(machine().InterruptEnabled(f.key_, 15));
         n.Close();
         EXPECT_EQ(f.Reg(kRs422Control), 0x202u);
         EXPECT_FALSE(machine().InterruptEnabled(f.key_, 15));
       }},
      {"RS-422 absent", "", set(D::CardMask, 63), StreamsStatus::Ok,
       [](CaptureDeviceTest& f, StreamsDeviceQvb7& n) {
         // The log now covers open and close together, and neither may touch the port's control
         // register or interrupt 15, although the mask asks for the port.
         n.Close();
         EXPECT_EQ(CountIf(f.Log(), [](const LoggedRequest& r) { return IsWrite(r, kRs422Control); }), 0u);
         EXPECT_EQ(CountIf(f.Log(), [](const LoggedRequest& r) { return r.id == kIdInterrupt && Bytes32(r, 28) == 15; }),
                   0u);
       }},
      {"a live owner", "owner=1234", {}, StreamsStatus::OwnedElsewhere,
       [](CaptureDeviceTest& f, StreamsDeviceQvb7& n) {
         // Nothing but the open's own PCI device number is written.
         EXPECT_EQ(CountIf(f.Log(), [](const LoggedRequest& r) { return r.id != kIdRegister || (r.IsSet() && r.reg != 10371); }),
                   0u);
         EXPECT_FALSE(n.Table().capture1);
         // The close of a node that never got the board must not release the other process's claim
         // or write the control mode.
         n.Close();
         EXPECT_EQ(f.Reg(kOwnerPid), 1234u);
         EXPECT_EQ(f.Reg(kControlMode), 0u);
       }},
      {"a dead owner", "deadowner=1234", {}, StreamsStatus::Ok,
       [](CaptureDeviceTest& f, StreamsDeviceQvb7&) {
         EXPECT_EQ(f.Reg(kOwnerApp), k8BIM);
         EXPECT_NE(f.Reg(kOwnerPid), 1234u);
         EXPECT_EQ(f.Reg(kControlMode), 1u);
       }},
      {"application code auto", "", set(D::AppSignature, 0x6175746F), StreamsStatus::Ok,
       [](CaptureDeviceTest& f, StreamsDeviceQvb7& n) {
         // With this signature the open claims the board by application code alone and the process
         // id register stays 0.
         EXPECT_EQ(f.Reg(kOwnerPid), 0u);
         EXPECT_EQ(f.Reg(kOwnerApp), 0x6175746Fu);
         n.Close();
         EXPECT_EQ(f.Reg(kOwnerApp), 0u);  // released with the process id it claimed with
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(machine().Configure(c.machine));
    // These two set-ups are chosen by the case's text, so renaming either case means changing the
    // string here too. They come after Configure, which gives each case a fresh machine, and
    // before ClearLogs, so the checks see only requests made from the open on.
    if (std::string(c.what) == "RS-422 absent") machine().SetRs422Present(key_, false);
    if (std::string(c.what) == "RS-422 present") SetReg(kRs422Control, 0x202);
    machine().ClearLogs();
    StreamsDeviceQvb7& node = Open(c.edit);
    EXPECT_EQ(open_status_, c.status);
    c.check(*this, node);
    // Runs for refused opens as well: whatever the answer was, no handle and no subscription may
    // remain.
    node.Close();
    EXPECT_EQ(machine().OpenHandleCount(), 0u);
    EXPECT_EQ(machine().SubscriptionCount(key_), 0u);
  }
}

TEST_F(CaptureDeviceTest, IndexOneNamesTheBoardOfTheSecondType) {
  const auto [a, b] = TwoBoardTypes();
  // Index 1 is refused on a machine with one board, as OpenVariants shows. Here it must reach
  // board b and leave a's registers alone.
  StreamsDeviceQvb7& node = Open([](StreamsDataDevice& s) { s.SetParam(D::BoardIndex, 1); });
  ASSERT_EQ(open_status_, StreamsStatus::Ok);
  EXPECT_EQ(machine().Register(b, kControlMode), 1u);
  EXPECT_EQ(machine().Register(b, kOwnerApp), k8BIM);
  EXPECT_EQ(machine().Register(a, kControlMode), 0u);
  EXPECT_EQ(machine().Register(a, kOwnerApp), 0u);
  EXPECT_EQ(node.Table().capture1->GetBoardID(), 0x10518400u);
  StreamsDataDeviceFeatures features;
  node.GetData(&features);
  StreamsPath name;
  features.GetPathParam(StreamsFeaturesParam::DeviceName, &name);
  EXPECT_NE(name.Length(), 0u);
  node.Close();
  EXPECT_EQ(machine().Register(b, kOwnerApp), 0u);
}

TEST_F(CaptureDeviceTest, AnOwnerOrCaptureCardWhoseBoardDoesNotOpenAnswers7) {
  // The open's scan opens the board once; the next open is the first card's.
  struct Case {
    const char* what;
    std::int64_t mask;
    std::int32_t answer;
  };
  const Case cases[] = {{"owner", 4, StreamsStatus::DeviceFailed},
                        {"capture", 16, StreamsStatus::DeviceFailed},
                        {"status only", 8, StreamsStatus::Ok},
                        {"component only", 2, StreamsStatus::Ok}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(machine().Configure(""));
    // Lets the scan's open through and fails the one after it. Each mask has a single bit, so the
    // failing open belongs to the object under test; owner and capture make the whole open fail,
    // status and component do not.
    ASSERT_TRUE(machine().FailOpenAfter(key_, 1, 1));
    StreamsDeviceQvb7& node = Open([&](StreamsDataDevice& s) { s.SetParam(D::CardMask, c.mask); });
    EXPECT_EQ(open_status_, c.answer);
    EXPECT_EQ(Reg(kControlMode), 0u);
    EXPECT_EQ(Reg(kOwnerApp), 0u);
    node.Close();
    EXPECT_EQ(machine().OpenHandleCount(), 0u);
  }
}

TEST_F(CaptureDeviceTest, ARefusedRingInitialisationFailsTheOpen) {
  // One channel or two: the open answers 7 and no ring is left initialised.
  for (std::int64_t flags : {1, 3}) {
    SCOPED_TRACE(flags);
    ASSERT_TRUE(machine().Configure("signal2=1080i59.94"));
    RefuseRingCommands();
    StreamsDeviceQvb7& node = Open([&](StreamsDataDevice& s) { s.SetParam(D::Flags, flags); });
    EXPECT_EQ(open_status_, StreamsStatus::DeviceFailed);
    // The fault is lifted before the ring states are read and the node is closed, so only the open
    // meets the refusal.
    machine().ClearFaults();
    EXPECT_EQ(RingState(kQVB7ChannelSpecCapture1), 0u);
    EXPECT_EQ(RingState(kQVB7ChannelSpecCapture2), 0u);
    node.Close();
    EXPECT_EQ(machine().OpenHandleCount(), 0u);
  }
}

TEST_F(CaptureDeviceTest, ASecondOpenOfANodeThatHoldsCardsIsRefused) {
  StreamsDeviceQvb7& node = Open();
  ASSERT_EQ(open_status_, StreamsStatus::Ok);
  // Kept only to compare identity. The table owns the object, so this pointer must not be used
  // after the close below.
  const CQVB7CardComponent* capture = node.Table().capture1.get();
  const std::uint32_t handles = machine().OpenHandleCount();
  EXPECT_EQ(node.OpenDevice(false), StreamsStatus::NotSupported);
  EXPECT_EQ(node.Table().capture1.get(), capture);
  // An unchanged count shows that the refused open neither left an extra handle behind nor closed
  // one in use.
  EXPECT_EQ(machine().OpenHandleCount(), handles);
  // After a close the node opens again.
  node.Close();
  EXPECT_EQ(node.OpenDevice(false), StreamsStatus::Ok);
}

TEST_F(CaptureDeviceTest, AClosedNodeAnswersAsANodeWithoutCards) {
  StreamsDeviceQvb7& node = Open([](StreamsDataDevice& s) { s.SetParam(D::CardMask, 127); });
  ASSERT_EQ(open_status_, StreamsStatus::Ok);
  ASSERT_EQ(node.Close(), StreamsStatus::Ok);
  // From here on the log must stay empty, which is how the end of the test proves that none of the
  // calls on the closed node reached the board.
  machine().ClearLogs();

  StreamsDataVideoImage image;
  StreamsDataFrame frame;
  frame.AddItem(&image, true);
  EXPECT_EQ(node.Read(&image), StreamsStatus::NotSupported);
  EXPECT_EQ(node.Read(&frame), StreamsStatus::NotSupported);
  EXPECT_EQ(node.PrepareFrame(&frame), StreamsStatus::NotSupported);
  EXPECT_EQ(node.TransferFrame(&frame, false), StreamsStatus::NotSupported);
  EXPECT_EQ(node.Write(&image), StreamsStatus::NotSupported);
  StreamsDataDevice settings;
  EXPECT_EQ(node.GetData(&settings), StreamsStatus::DeviceFailed);
  StreamsDataStamp stamp;
  EXPECT_EQ(node.GetData(&stamp), StreamsStatus::DeviceFailed);
  // The failed GetData must not have written into the caller's object either.
  EXPECT_EQ(stamp.writes, 0);
  for (std::int64_t command : {21, 31, 43}) {
    StreamsDataControl control(StreamsControlParam::Command, command);
    EXPECT_EQ(node.Write(&control), StreamsStatus::DeviceFailed) << command;
  }
  // Unlike the three commands above, these answer Ok without any card, so a caller cannot tell
  // from the status that nothing was done.
  for (std::int64_t command : {7, 11, 12, 28, 29, 30, 39, 40, 41}) {
    StreamsDataControl control(StreamsControlParam::Command, command);
    EXPECT_EQ(node.Write(&control), StreamsStatus::Ok) << command;
  }
  std::uint8_t bytes[4] = {1, 2, 3, 4};
  StreamsDataBuffer buffer;
  buffer.Describe(bytes, 4);
  EXPECT_EQ(node.Read(&buffer), StreamsStatus::DeviceFailed);
  EXPECT_EQ(node.Write(&buffer), StreamsStatus::DeviceFailed);
  EXPECT_EQ(node.Close(), StreamsStatus::Ok);  // a second close only logs
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(sink_.lines.back(), "Close: StreamsDeviceQvb7\n");
}

}  // namespace
