// The single-card device node on the simulated board: the open matrix and what the close
// gives back, the channel set-up by command 34, the format choice, the read on channel 1,
// the commands with and without a card, and the reports.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/sim/driver/board.h"
#include "platform/sync.h"
#include "streams/StreamsDataBuffer.h"
#include "streams/StreamsDataControl.h"
#include "streams/StreamsDataVideoImage.h"
#include "streams/StreamsDevice2Qvb7.h"
#include "system/VYXPixelFormat.h"
#include "system/VYXVideoFormat.h"
#include "tests/streams/CaptureDeviceFixture.h"
#include "tests/streams/TestDataKinds.h"

namespace {

namespace D = StreamsDeviceParam;
namespace I = StreamsVideoImageParam;
namespace B = StreamsBlipParam;

// The open matrix sets this register to 3 before an open; a claim changes it to 1 and the close
// puts 3 back, so a lost restore shows up as a leftover 1.
constexpr std::uint32_t kControlMode = 10270;
constexpr std::uint32_t kBoardInUse = 10374;
// This register, the owner application and the use count make up a claim. IsClaimWrite looks for
// writes to these three, and a close after a claim must leave both owner registers at 0.
constexpr std::uint32_t kOwnerPid = 10184;
constexpr std::uint32_t kOwnerApp = 10185;
constexpr std::uint32_t kUseCount = 10055;
constexpr std::uint32_t kRs422Control = 72;
// The kind read here picks the pixel format when the settings name none: 0 gives id 1, 1 gives 8,
// 2 gives 2, 3 gives 4, and an unlisted kind such as 9 falls back to 1.
constexpr std::uint32_t kDefaultPixelKind = 10269;
// Named so that the read test can prove the register is left alone: the timecode's presence comes
// from the transfer status instead.
constexpr std::uint32_t kRp188Register = 29;

using Edit = std::function<void(StreamsDataDevice&)>;

// Captures by value, since the returned edit is kept in case tables and runs long after this call
// has returned and its arguments are gone.
Edit Set(std::int32_t id, std::int64_t value) {
  return [=](StreamsDataDevice& s) { s.SetParam(id, value); };
}

// Counts writes alone. Reading the owner registers is not a claim, so an open that looks at them
// and then gives up still counts zero here.
bool IsClaimWrite(const LoggedRequest& r) {
  return r.id == kIdRegister && r.IsSet() && (r.reg == kOwnerPid || r.reg == kOwnerApp || r.reg == kUseCount);
}
// Reads count as well as writes, so a zero count means the node did not even look at these
// registers. Register 10371 is left out because an open writes its own PCI device number there
// with or without a claim.
bool IsVirtualRegister(const LoggedRequest& r) { return r.id == kIdRegister && r.reg >= 10000 && r.reg != 10371; }
// Covers registers 70 to 72, reads included: 70 takes the bytes sent and 72 is the control
// register that a claiming open enables.
bool IsSerial(const LoggedRequest& r) { return r.id == kIdRegister && r.reg >= 70 && r.reg <= 72; }
// Enabling an interrupt and subscribing to it are separate requests, and either can be refused on
// its own, so both ids are matched.
bool IsInterrupt(const LoggedRequest& r) { return r.id == kIdInterrupt || r.id == kIdSubscribe; }

// Holds one single-card node at a time beside the base fixture's simulated board. Make builds the
// node, Configured also opens it with a claim and sends command 34, and Running also starts the
// ring; a test picks the stage it needs. The remaining helpers turn the board's request log into
// short lists that can be compared whole.
class SingleCardTest : public CaptureDeviceTest {
 public:
  // Members are destroyed only after TearDown has run, so without this reset the node would
  // outlive the base fixture's clean-up. Its link to sink_ and its card must go first.
  void TearDown() override {
    single_.reset();
    CaptureDeviceTest::TearDown();
  }
  // A node with the plug-in's settings as `edit` changes them (the card mask is not read).
  StreamsDevice2Qvb7& Make(const Edit& edit = {}) {
    StreamsDataDevice settings;
    // The defaults go in before the edit, so a case states just the setting it changes and that
    // change wins.
    PluginSettings(settings);
    if (edit) edit(settings);
    // The new node is built before the assignment destroys the previous one. A reference from an
    // earlier Make, Configured or Running dangles from here on, so take a fresh reference after
    // each call.
    single_ = std::make_unique<StreamsDevice2Qvb7>();
    single_->SetLink(&sink_, 0);
    single_->SetData(&settings);
    return *single_;
  }
  // Made, opened with a claim and set up by command 34.
  StreamsDevice2Qvb7& Configured(const Edit& edit = {}) {
    // The checks here are EXPECT and not ASSERT because a fatal assertion needs a function
    // returning void. After a failure the test goes on with a node that is not fully set up, so
    // read the first failure first.
    StreamsDevice2Qvb7& node = Make(edit);
    EXPECT_EQ(node.OpenDevice(true), StreamsStatus::Ok);
    EXPECT_EQ(Command(node, StreamsControlCommand::Configure), StreamsStatus::Ok);
    return node;
  }
  // Started after the full set-up, since the start command acts on a ring that command 34 has
  // initialised.
  StreamsDevice2Qvb7& Running(const Edit& edit = {}) {
    StreamsDevice2Qvb7& node = Configured(edit);
    EXPECT_EQ(Command(node, StreamsControlCommand::Start), StreamsStatus::Ok);
    // Lets several frames reach the ring before a test reads (a later test takes 40 as one frame
    // more). The log is cleared afterwards, so a test sees its own requests and none from the
    // open, set-up or start.
    plat::Sleep(150);
    machine().ClearLogs();
    return node;
  }
  // Sends the command through Write inside a control record, so the node's dispatch by data kind
  // is exercised along with the command. The command stays 64 bits wide, which the out-of-range
  // cases depend on.
  static std::int32_t Command(StreamsDevice2Qvb7& node, std::int64_t command) {
    StreamsDataControl control(StreamsControlParam::Command, command);
    return node.Write(&control);
  }
  // The ring initialisations of the log: spec, first and last frame.
  std::vector<std::vector<std::uint32_t>> Inits() const {
    // One entry for each initialisation, in log order. A capture set-up over seven frames gives
    // {2, 0, 6}: spec 2, first frame 0, last frame 6. The last frame is inclusive.
    std::vector<std::vector<std::uint32_t>> inits;
    for (const LoggedRequest& r : Log()) {
      if (IsRingInit(r)) inits.push_back({RingSpec(r), Bytes32(r, 32), Bytes32(r, 36)});
    }
    return inits;
  }
  // Lists the channel spec of each logged request with this id, in order. A transfer carries its
  // spec at byte 32 of the request, unlike the ring requests, which RingSpec decodes. On channel 1
  // capture is spec 2 and playout is spec 0.
  std::vector<std::uint32_t> Specs(std::uint32_t id) const {
    std::vector<std::uint32_t> specs;
    for (const LoggedRequest& r : Log()) {
      if (r.id == id) specs.push_back(id == kIdTransfer ? Bytes32(r, 32) : RingSpec(r));
    }
    return specs;
  }
  std::unique_ptr<StreamsDevice2Qvb7> single_;
};

// Each case runs the same course: configure the board, build the node, run the earlier steps,
// clear the log, open, check, clear the faults, close, check what the close gave back. The order
// matters because the checks count requests since the last clearing.
TEST_F(SingleCardTest, TheOpenMatrix) {
  struct Case {
    const char* what;
    const char* machine;
    Edit edit;
    std::function<void(SingleCardTest&, StreamsDevice2Qvb7&)> before;  // earlier opens, faults
    // The argument to OpenDevice. True is a request and not a guarantee: application code 0 still
    // opens unclaimed, and a live owner has the open refused.
    bool acquire;
    std::int32_t status;
    std::function<void(SingleCardTest&, StreamsDevice2Qvb7&)> check;  // after the open
    std::function<void(SingleCardTest&)> after_close;
  };
  // An open without a claim gives a usable card but stays away from the shared state: no virtual
  // register but 10371, no serial register and no interrupt is touched, not even by a read.
  auto unclaimed = [](SingleCardTest& f, StreamsDevice2Qvb7& n) {
    ASSERT_NE(n.card(), nullptr);
    EXPECT_FALSE(n.acquired());
    const std::vector<LoggedRequest> log = f.Log();
    EXPECT_EQ(CountIf(log, IsClaimWrite), 0u);
    EXPECT_EQ(CountIf(log, IsVirtualRegister), 0u);
    EXPECT_EQ(CountIf(log, IsSerial), 0u);
    EXPECT_EQ(CountIf(log, IsInterrupt), 0u);
  };
  // A close must not restore what was never taken. The 3 set by the loop has to survive, and the
  // owner has to stay 0.
  auto untouched = [](SingleCardTest& f) {
    EXPECT_EQ(f.Reg(kControlMode), 3u);
    EXPECT_EQ(f.Reg(kOwnerApp), 0u);
  };
  // The state after a successful claim: control mode moved from 3 to 1, the board marked in use,
  // one user counted and interrupt 15 enabled. The count must still be 1 after a second claiming
  // open.
  auto claimed = [](SingleCardTest& f, StreamsDevice2Qvb7& n) {
    EXPECT_TRUE(n.acquired());
    EXPECT_EQ(f.Reg(kOwnerApp), k8BIM);
    EXPECT_EQ(f.Reg(kUseCount), 1u);
    EXPECT_EQ(f.Reg(kControlMode), 1u);
    EXPECT_EQ(f.Reg(kBoardInUse), 1u);
    EXPECT_TRUE(machine().InterruptEnabled(f.key_, 15));
  };
  // The close must undo each thing the claim changed, the serial control register included: it
  // returns to the exact 0x202 from before the open and is not merely cleared.
  auto restored = [](SingleCardTest& f) {
    EXPECT_EQ(f.Reg(kControlMode), 3u);
    EXPECT_EQ(f.Reg(kBoardInUse), 0u);
    EXPECT_EQ(f.Reg(kOwnerApp), 0u);
    EXPECT_EQ(f.Reg(kOwnerPid), 0u);
    EXPECT_EQ(f.Reg(kRs422Control), 0x202u);
    EXPECT_FALSE(machine().InterruptEnabled(f.key_, 15));
  };
  // Shared by the cases where no board can be opened. A card object left behind would make later
  // calls act as if the node were open.
  auto no_card = [](SingleCardTest& f, StreamsDevice2Qvb7& n) {
    EXPECT_EQ(n.card(), nullptr);
    EXPECT_EQ(CountIf(f.Log(), IsClaimWrite), 0u);
  };
  const Case cases[] = {
      {"open without claiming", "", {}, {}, false, StreamsStatus::Ok, unclaimed, untouched},
      {"application code 0", "", Set(D::AppSignature, 0), {}, true, StreamsStatus::Ok, unclaimed, untouched},
      {"claim", "", {}, {}, true, StreamsStatus::Ok,
       [claimed](SingleCardTest& f, StreamsDevice2Qvb7& n) {
         claimed(f, n);
         // The claim comes before any write it guards; register 72 gains 0xC9 over its bits
         // (0x202 as set, with bit 8, the port, the board's own).
         const std::vector<LoggedRequest> log = f.Log();
         // The log's size stands for "not found". If no claim was written, first_claim stays at
         // the size, nothing can lie above it, and the comparison below fails as it should.
         std::size_t first_claim = log.size(), first_guarded = log.size();
         std::vector<std::uint32_t> serial;
         for (std::size_t i = 0; i < log.size(); ++i) {
           if (IsClaimWrite(log[i]) && first_claim == log.size()) first_claim = i;
           // Control mode, board in use and serial control belong to the owner, so writing any of
           // them ahead of the claim could disturb another process that holds the board.
           const bool guarded = IsWrite(log[i], kControlMode) || IsWrite(log[i], kBoardInUse) ||
                                IsWrite(log[i], kRs422Control);
           if (guarded && first_guarded == log.size()) first_guarded = i;
           if (IsWrite(log[i], kRs422Control)) serial.push_back(log[i].value);
         }
         EXPECT_LT(first_claim, first_guarded);
         // Comparing the whole list also proves there was one write and no more: 0x302 with 0xC9
         // over it is 0x3CB, so the bits already set are kept.
         EXPECT_EQ(serial, std::vector<std::uint32_t>{0x302 | 0xC9});
         EXPECT_EQ(CountIf(log, IsRingCommand), 0u);  // the open sets no channel up
       },
       restored},
      {"refused by a live owner", "owner=1234", {}, {}, true, StreamsStatus::OwnedElsewhere,
       [](SingleCardTest& f, StreamsDevice2Qvb7& n) {
         // The refusal must leave the other owner's board as it was, both now and after the close:
         // a node that does not hold the claim has nothing to give back.
         EXPECT_FALSE(n.acquired());
         // Nothing but the open's own PCI device number is written.
         EXPECT_EQ(CountIf(f.Log(), [](const LoggedRequest& r) { return r.IsSet() && r.reg != 10371; }), 0u);
       },
       [](SingleCardTest& f) {
         // The process number 1234 is still there after the close, so the close released no claim
         // but its own.
         EXPECT_EQ(f.Reg(kOwnerPid), 1234u);
         EXPECT_EQ(f.Reg(kControlMode), 3u);
       }},
      {"serial interrupt failing", "", {},
       [](SingleCardTest&, StreamsDevice2Qvb7&) { machine().RefuseRequests(kIdInterrupt, 1); }, true,
       StreamsStatus::NotSupported,
       [](SingleCardTest& f, StreamsDevice2Qvb7& n) {
         // The claim is made before the serial interrupt is set up, so a failure at that step
         // leaves the node holding the board. The close must then release it although the open
         // answered an error.
         EXPECT_TRUE(n.acquired());
         EXPECT_EQ(f.Reg(kOwnerApp), k8BIM);
       },
       restored},
      {"a second claiming open", "", {},
       [](SingleCardTest&, StreamsDevice2Qvb7& n) { EXPECT_EQ(n.OpenDevice(true), StreamsStatus::Ok); }, true,
       StreamsStatus::Ok,
       [claimed](SingleCardTest& f, StreamsDevice2Qvb7& n) {
         claimed(f, n);
         // The log was cleared after the first open, so this counts the second one alone: it finds
         // the claim already held and does not write it again, which keeps the use count at 1.
         EXPECT_EQ(CountIf(f.Log(), IsClaimWrite), 0u);
       },
       restored},
      {"without claiming, then with", "", {},
       [](SingleCardTest&, StreamsDevice2Qvb7& n) { EXPECT_EQ(n.OpenDevice(false), StreamsStatus::Ok); }, true,
       StreamsStatus::Ok, claimed, restored},
      {"the card's board does not open", "", {},
       [](SingleCardTest& f, StreamsDevice2Qvb7&) { machine().FailOpenAfter(f.key_, 1, -1); },  // after the scan's
       true, StreamsStatus::CardAllocFailed, no_card, untouched},
      {"index -1", "", Set(D::BoardIndex, -1), {}, true, StreamsStatus::NotSupported, no_card, untouched},
      {"index -2", "", Set(D::BoardIndex, -2), {}, true, StreamsStatus::NotSupported, no_card, untouched},
      {"index beyond the boards", "boards=2", Set(D::BoardIndex, 2), {}, true, StreamsStatus::NotSupported, no_card,
       untouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case configures the board afresh, so registers, faults or owners from the case before
    // cannot leak into this one.
    ASSERT_TRUE(machine().Configure(c.machine));
    // These starting values differ from what a claim writes (1 for the control mode, 0x3CB for
    // register 72). That lets the check after the close tell a true restore from a register left
    // alone or set to a default.
    SetReg(kControlMode, 3);
    SetReg(kRs422Control, 0x202);
    StreamsDevice2Qvb7& node = Make(c.edit);
    // Runs before the log is cleared, so an earlier open or a planned fault leaves no requests for
    // the checks to count.
    if (c.before) c.before(*this, node);
    machine().ClearLogs();
    EXPECT_EQ(node.OpenDevice(c.acquire), c.status);
    c.check(*this, node);
    // Faults that last until cleared would otherwise hit the close too, and the case would test
    // two failures at once.
    machine().ClearFaults();
    EXPECT_EQ(node.Close(), StreamsStatus::Ok);
    EXPECT_EQ(node.card(), nullptr);
    c.after_close(*this);
    // Checked for the failing opens as well: an error path that forgets a handle or a subscription
    // shows up here.
    EXPECT_EQ(machine().OpenHandleCount(), 0u);
    EXPECT_EQ(machine().SubscriptionCount(key_), 0u);
  }
}

TEST_F(SingleCardTest, AnOpenAfterAFailedClaimingOpenFinishesIt) {
  // The serial interrupt's enable or subscription refused: the open answers 3 with the claim
  // kept. A later open finishes the steps that did not run (or answers 3 again while the
  // refusal lasts), and only then answers 0: vertical interrupt subscribed, features filled.
  struct Case {
    const char* what;
    std::uint32_t refused;  // property Id
    int count;              // refusals; -1 until cleared
  };
  for (const Case& c : {Case{"enable refused", kIdInterrupt, 1}, Case{"subscription refused", kIdSubscribe, 1},
                        Case{"refused again", kIdInterrupt, -1}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(machine().Configure(""));
    SetReg(kRs422Control, 0x202);
    StreamsDevice2Qvb7& node = Make();
    // A count of 1 is used up by the first open. With -1 the refusal outlasts it, so the second
    // open must fail in the same way and not treat the kept claim as a finished open.
    machine().RefuseRequests(c.refused, c.count);
    ASSERT_EQ(node.OpenDevice(true), StreamsStatus::NotSupported);
    ASSERT_TRUE(node.acquired());
    if (c.count < 0) {
      EXPECT_EQ(node.OpenDevice(true), StreamsStatus::NotSupported);
      // Lifts the lasting refusal so that the next open can complete; the other two cases have
      // already spent theirs.
      machine().ClearFaults();
    }
    // Cleared between the failed and the finishing open, so the zero counts below speak of the
    // later open alone.
    machine().ClearLogs();
    EXPECT_EQ(node.OpenDevice(true), StreamsStatus::Ok);
    EXPECT_EQ(CountIf(Log(), IsClaimWrite), 0u);  // the claim made once stays
    // Register 72 was enabled once; the later open only sets its interrupt up.
    EXPECT_EQ(CountIf(Log(), [](const LoggedRequest& r) { return IsWrite(r, kRs422Control); }), 0u);
    EXPECT_TRUE(machine().InterruptEnabled(key_, 15));
    EXPECT_TRUE(machine().InterruptEnabled(key_, 0));
    EXPECT_EQ(machine().SubscriptionCount(key_), 2u);  // interrupts 15 and 0
    StreamsDataDeviceFeatures features;
    ASSERT_EQ(node.GetData(&features), StreamsStatus::Ok);
    StreamsPath name;
    features.GetPathParam(StreamsFeaturesParam::DeviceName, &name);
    // The name is filled by a step that the failed open never reached, so a non-empty one shows
    // that the later open went on past the interrupt and gathered the features.
    EXPECT_NE(name.Length(), 0u);
    // A frame wait ends on the board's next vertical interrupt.
    EXPECT_EQ(Command(node, StreamsControlCommand::WaitFrameCard1), StreamsStatus::Ok);
    EXPECT_EQ(node.OpenDevice(true), StreamsStatus::Ok);  // wholly open: nothing more to do
    node.Close();
    // The value saved by the first, failed open must be the one restored. Had the later open saved
    // register 72 again, the close would put back the enabled value instead of 0x202.
    EXPECT_EQ(Reg(kRs422Control), 0x202u);
    EXPECT_EQ(Reg(kOwnerApp), 0u);
    EXPECT_EQ(machine().SubscriptionCount(key_), 0u);
    EXPECT_FALSE(machine().InterruptEnabled(key_, 15));
  }
}

TEST_F(SingleCardTest, OpenOnTheBoardTheScannerNamesAndItsFeatures) {
  const auto [a, b] = TwoBoardTypes();
  StreamsDevice2Qvb7& node = Make(Set(D::BoardIndex, 1));
  ASSERT_EQ(node.OpenDevice(true), StreamsStatus::Ok);
  EXPECT_EQ(node.card()->GetBoardID(), 0x10518400u);
  EXPECT_EQ(machine().Register(b, kOwnerApp), k8BIM);
  // The other board must stay unclaimed: the index picks one board, and the claim follows it.
  EXPECT_EQ(machine().Register(a, kOwnerApp), 0u);
  StreamsDataDeviceFeatures features;
  ASSERT_EQ(node.GetData(&features), StreamsStatus::Ok);
  StreamsPath name;
  features.GetPathParam(StreamsFeaturesParam::DeviceName, &name);
  EXPECT_NE(name.Length(), 0u);
  node.Close();
  EXPECT_EQ(machine().Register(b, kOwnerApp), 0u);
}

TEST_F(SingleCardTest, GetFeaturesIsTheCaptureNodesOwn) {
  // On a board at index 1 of a second type, so that the index is the scanner's: the same
  // features as the capture node gathers, and 3 with the features kept for an index with no
  // board.
  TwoBoardTypes();
  // Neither this node nor the peer is opened: GetFeatures finds the board by the index in the
  // settings, which is why both need the same settings first.
  StreamsDevice2Qvb7& node = Make(Set(D::BoardIndex, 1));
  StreamsDeviceQvb7 peer;
  peer.SetData(&node.Settings());
  ASSERT_EQ(peer.GetFeatures(nullptr), StreamsStatus::Ok);
  ASSERT_EQ(node.GetFeatures(nullptr), StreamsStatus::Ok);
  namespace F = StreamsFeaturesParam;
  StreamsDataDeviceFeatures mine, theirs;
  node.GetData(&mine);
  peer.GetData(&theirs);
  StreamsPath my_name, their_name;
  mine.GetPathParam(F::DeviceName, &my_name);
  theirs.GetPathParam(F::DeviceName, &their_name);
  EXPECT_NE(my_name.Length(), 0u);
  EXPECT_EQ(my_name.Length(), their_name.Length());
  for (std::int32_t id : {F::PixelFormatCount, F::VideoFormatCount, F::Capabilities}) {
    EXPECT_EQ(mine.ParamAsInt64(id), theirs.ParamAsInt64(id)) << id;
  }
  const std::int64_t count = mine.ParamAsInt64(F::VideoFormatCount);
  ASSERT_GT(count, 0);
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(count); ++i) {
    // The two start values differ on purpose. If neither call filled its variable, -1 against -2
    // would fail and not pass as equal.
    std::int64_t a = -1, b = -2;
    mine.GetIndexedParam(F::VideoFormats, &a, i);
    theirs.GetIndexedParam(F::VideoFormats, &b, i);
    EXPECT_EQ(a, b) << i;
  }

  StreamsDataDevice elsewhere;
  PluginSettings(elsewhere);
  // With two boards the valid indexes are 0 and 1, so 2 is the first one past the end.
  elsewhere.SetParam(D::BoardIndex, 2);
  node.SetData(&elsewhere);
  EXPECT_EQ(node.GetFeatures(nullptr), StreamsStatus::NotSupported);
  StreamsDataDeviceFeatures kept;
  node.GetData(&kept);
  // Compared with the count from the successful call, so a failed gathering that emptied the
  // features first would be caught.
  EXPECT_EQ(kept.ParamAsInt64(F::VideoFormatCount), count);
}

TEST_F(SingleCardTest, ConstructedWithACaptureChannelRecord) {
  // The node gets no settings, so the record checked below comes from the constructor alone:
  // capture on channel 1 with a zero frame range until command 34 gives it a real one.
  const StreamsDevice2Qvb7 node;
  EXPECT_STREQ(node.Name(), "StreamsDevice2Qvb7");
  EXPECT_EQ(node.card(), nullptr);
  const QVB7ChannelRecord& r = node.channel_record();
  EXPECT_EQ(r.channel, kQVB7Channel1);
  EXPECT_EQ(r.control_register(), 1u);
  EXPECT_EQ(r.channel_spec, kQVB7ChannelSpecCapture1);
  EXPECT_EQ(r.mode, 1);
  EXPECT_EQ(node.vreg10121(), 0u);
  EXPECT_EQ(std::pair(r.start_frame, r.end_frame), std::pair(0, 0));
}

TEST_F(SingleCardTest, ConfigureSetsChannelOneUp) {
  struct Case {
    const char* what;
    Edit edit;
    std::int32_t status;
    // An empty list means that a refused set-up must not initialise the ring at all, not that the
    // check is skipped.
    std::vector<std::vector<std::uint32_t>> inits;  // spec, first, last
    std::vector<std::string> debugger;
  };
  const std::vector<std::string> without = {"---> Without Audio\r\n"};
  // The flags add up: 1 is video, 2 the second channel, 4 audio and 32 VANC, so 3, 5 and 33 each
  // add one to video. Without a second channel the ring has frames 0 to 6, seven in all; with it
  // the range shrinks to 0 to 2, though channel 1 alone is set up here.
  const Case cases[] = {
      {"capture, video only", {}, StreamsStatus::Ok, {{2, 0, 6}}, without},
      {"second channel", Set(D::Flags, 3), StreamsStatus::Ok, {{2, 0, 2}}, without},
      {"audio", Set(D::Flags, 5), StreamsStatus::Ok, {{2, 0, 6}}, {"---> With Audio\r\n"}},
      {"VANC flag", Set(D::Flags, 33), StreamsStatus::Ok, {{2, 0, 6}}, without},
      {"playout", Set(D::Direction, 1), StreamsStatus::Ok, {{0, 0, 6}}, without},
      {"no video flag", Set(D::Flags, 4), StreamsStatus::NotSupported, {}, {}},
      {"direction 0", Set(D::Direction, 0), StreamsStatus::NotSupported, {}, {}},
      {"direction 3", Set(D::Direction, 3), StreamsStatus::NotSupported, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(machine().Configure(""));
    StreamsDevice2Qvb7& node = Make(c.edit);
    ASSERT_EQ(node.OpenDevice(true), StreamsStatus::Ok);
    // Taken after the open and before the command, so the later comparison of bit 31 shows what
    // the set-up itself did to the register.
    const std::uint32_t control1 = Reg(1);
    machine().ClearLogs();
    plat::debug_output_test::StartCapture();
    EXPECT_EQ(Command(node, StreamsControlCommand::Configure), c.status);
    EXPECT_EQ(plat::debug_output_test::StopCapture(), c.debugger);
    EXPECT_EQ(Inits(), c.inits);
    // The refused cases have no ring entry, so reading c.inits[0] is valid only inside this
    // branch.
    if (c.status == StreamsStatus::Ok) {
      const bool capture = c.inits[0][0] == 2;
      const QVB7ChannelRecord& r = node.channel_record();
      EXPECT_EQ(r.channel_spec, capture ? 2u : 0u);
      EXPECT_EQ(r.control_register(), 1u);
      // The record must follow the direction: its constructor starts it as capture, mode 1, so a
      // playout set-up has to change both the spec and the mode to 0.
      EXPECT_EQ(r.mode, capture ? 1 : 0);
      EXPECT_EQ(std::pair(r.start_frame, r.end_frame),
                std::pair(0, static_cast<std::int32_t>(c.inits[0][2])));
      // The ring is stopped before its initialisation.
      std::vector<std::uint32_t> commands;
      for (const LoggedRequest& r : Log()) {
        if (IsRingCommand(r)) commands.push_back(RingCommand(r));
      }
      EXPECT_EQ(commands, (std::vector<std::uint32_t>{kRingStop, kRingInit}));
      // Channel 1's audio control: bit 31 and the board's sixteen channels (bit 20).
      EXPECT_EQ(Reg(24) & 0x80110000u, 0x80100000u);
    }
    // No VANC: neither channel 1's control bit 31 nor the VANC geometry.
    EXPECT_EQ(Reg(1) & 0x80000000u, control1 & 0x80000000u);
    // Starts as true so that a getter that left it unwritten would fail the check and not pass by
    // chance.
    bool vanc = true;
    ASSERT_TRUE(node.card()->GetEnableVANCData(&vanc));
    EXPECT_FALSE(vanc);
    // Command 34 prepares the ring and moves no data; transfers come later with a read or a write.
    EXPECT_EQ(Specs(kIdTransfer), std::vector<std::uint32_t>{});
    node.Close();
  }
}

TEST_F(SingleCardTest, ConfigureChoosesTheFormats) {
  const std::int32_t vyx720 = VYXVideoFormatQvb7::FromQvb7(kQVB7Format720p5994);
  const std::int32_t vyx1080 = VYXVideoFormatQvb7::FromQvb7(kQVB7Format1080i5994);
  struct Case {
    const char* what;
    Edit edit;
    std::uint32_t pixel_kind;  // register 10269
    QVB7VideoFormat format;
    std::int32_t video_id;
    QVB7FrameBufferFormat fbf;
    std::int32_t pixel_id;
  };
  // With signal 720p 59.94 on the input and the board left at 1080i 59.94. Register 10269:
  // 0 10-bit YCbCr (VYX 1, fbf 0), 1 10-bit RGB (VYX 8), 3 8-bit RGB (VYX 4, fbf 3).
  const Case cases[] = {
      {"capture takes the input's format", {}, 0, kQVB7Format720p5994, vyx720, static_cast<QVB7FrameBufferFormat>(0), 1},
      {"playout keeps the board's", Set(D::Direction, 1), 0, kQVB7Format1080i5994, vyx1080,
       static_cast<QVB7FrameBufferFormat>(0), 1},
      {"8-bit RGB by default", {}, 3, kQVB7Format720p5994, vyx720, static_cast<QVB7FrameBufferFormat>(3), 4},
      {"10-bit RGB by default", {}, 1, kQVB7Format720p5994, vyx720, VYXPixelFormatQvb7::ToQvb7(8), 8},
      {"a set video format", Set(D::VideoFormat, vyx1080), 0, kQVB7Format1080i5994, vyx1080,
       static_cast<QVB7FrameBufferFormat>(0), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The input signal differs from the board's own format on purpose, so the result tells which
    // of the two the node took.
    ASSERT_TRUE(machine().Configure("signal=720p59.94"));
    // Has to be set before Configured, because command 34 reads the default pixel kind while it
    // chooses the format.
    SetReg(kDefaultPixelKind, c.pixel_kind);
    StreamsDevice2Qvb7& node = Configured(c.edit);
    QVB7VideoFormat format{};
    ASSERT_TRUE(node.card()->GetVideoFormat(&format));
    EXPECT_EQ(format, c.format);
    QVB7FrameBufferFormat fbf{};
    ASSERT_TRUE(node.card()->GetFrameBufferFormat(kQVB7Channel1, &fbf));
    EXPECT_EQ(fbf, c.fbf);
    StreamsDataDevice settings;
    // The qualified call goes round the node's own GetData, which reports from the board, and
    // returns the settings as the node holds them. It shows that the chosen formats were stored
    // there and not just sent to the card.
    node.StreamsDevice::GetData(&settings);
    EXPECT_EQ(settings.ParamAsInt(D::VideoFormat), c.video_id);
    EXPECT_EQ(settings.ParamAsInt(D::PixelFormat), c.pixel_id);
    node.Close();
  }
}

TEST_F(SingleCardTest, ReadOnChannelOne) {
  // State 1 answers 7 with no transfer (the capture node would transfer); 2, 3 and 5 run.
  StreamsDevice2Qvb7& node = Running();
  struct Case {
    std::uint32_t state;
    std::int32_t status;
  };
  // State 4 is refused as state 1 is. The accepted states come last, so a read that fails must not
  // stop a later one from working.
  for (const Case& c : {Case{1, StreamsStatus::DeviceFailed}, Case{4, StreamsStatus::DeviceFailed},
                        Case{2, StreamsStatus::Ok}, Case{3, StreamsStatus::Ok}, Case{5, StreamsStatus::Ok}}) {
    SCOPED_TRACE(c.state);
    // Makes the ring of spec 2, the node's capture channel, report the given state whatever it is
    // really doing.
    machine().EditBoard(key_, [&](plat::sim::Board& b) { b.frame_rings().ForceStatus(2, c.state, 2); });
    machine().ClearLogs();
    StreamsDataVideoImage image;
    EXPECT_EQ(node.Read(&image), c.status);
    // Counting the transfers separates a read refused by its state check from one that tried the
    // transfer and then failed.
    EXPECT_EQ(Specs(kIdTransfer).size(), c.status == StreamsStatus::Ok ? 1u : 0u);
  }
  // The forced state must be lifted, or the reads below would still see state 5 and not the
  // running ring.
  machine().EditBoard(key_, [](plat::sim::Board& b) { b.frame_rings().ClearFaults(); });

  // The capture time is the transfer status's time at 88 (the transfer's own moment), and the
  // timecode is present by the DBB bit: register 29 is not read.
  plat::Sleep(100);
  machine().ClearLogs();
  StreamsDataVideoImage image;
  ASSERT_EQ(node.Read(&image), StreamsStatus::Ok);
  // Ticks are divided by 10 to reach the unit of the capture time. The exact match relies on the
  // simulated clock standing still between the transfer and this line.
  EXPECT_EQ(image.ParamAsInt64(I::CaptureTime), plat::clock::NowTicks() / 10);
  EXPECT_GT(image.ParamAsInt64(I::Timecode), 0);
  EXPECT_EQ(CountIf(Log(), [](const LoggedRequest& r) { return IsRead(r, kRp188Register); }), 0u);

  // An input without timecode leaves the DBB bit clear: timecode 0.
  machine().EditBoard(key_, [](plat::sim::Board& b) {
    plat::sim::InputSignal signal = b.input_signal(0);
    signal.timecode = false;
    b.SetInputSignal(0, signal);
  });
  // A value the read must overwrite: were the timecode merely left alone when none is present, 77
  // would remain.
  image.SetParam(I::Timecode, 77);
  ASSERT_EQ(node.Read(&image), StreamsStatus::Ok);
  EXPECT_EQ(image.ParamAsInt64(I::Timecode), 0);
}

TEST_F(SingleCardTest, TheSecondChannelFlagTransfersChannelOneOnly) {
  StreamsDevice2Qvb7& node = Running(Set(D::Flags, 3 | StreamsDeviceFlags::Audio));
  StreamsDataVideoImage first;
  StreamsDataVideoImage second;
  StreamsDataBlip blip;
  std::vector<std::uint8_t> audio(64 * 1024);
  StreamsDataFrame frame;
  // The order of the items matters: the first image is the one channel 1 fills, the second would
  // belong to a second channel.
  frame.AddItem(&first, true);
  frame.AddItem(&second, true);
  frame.AddItem(&blip, true);
  ASSERT_EQ(node.PrepareFrame(&frame), StreamsStatus::Ok);
  // The buffer is attached after the prepare step, since that step sizes the blip's byte count
  // itself and would replace the value set here.
  blip.SetParam(B::Buffer, static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(audio.data())));
  blip.SetParam(B::ByteCount, static_cast<std::int64_t>(audio.size()));
  machine().ClearLogs();
  ASSERT_EQ(node.TransferFrame(&frame, false), StreamsStatus::Ok);
  // One transfer on spec 2 although the flags ask for two channels and the frame holds two images.
  EXPECT_EQ(Specs(kIdTransfer), std::vector<std::uint32_t>{2});
  EXPECT_EQ(first.ParamAsInt64(I::CaptureTime), plat::clock::NowTicks() / 10);
  EXPECT_GT(first.ParamAsInt64(I::Timecode), 0);
  EXPECT_GT(blip.ParamAsInt64(B::ByteCount), 0);
  // The status above is still Ok, so the capture time of 0 is the sign that the second image was
  // left unfilled.
  EXPECT_EQ(second.ParamAsInt64(I::CaptureTime), 0);
}

TEST_F(SingleCardTest, AReadAsksForNoMoreAudioThanTheBlipsBufferHolds) {
  // 8 channels at 30000/1001: the prepare step sizes the block at 1601 x 8 x 4 x 2 = 102,464
  // bytes, far more than the caller's buffer; the transfer may ask for what the buffer holds.
  StreamsDevice2Qvb7& node = Running(Set(D::Flags, 5));
  ASSERT_TRUE(node.card()->SetAudioChannelCount(8, kQVB7Channel1));
  struct Case {
    const char* what;
    std::size_t buffer;
    std::uint32_t asked;  // the record's audio size (offset 32)
  };
  for (const Case& c : {Case{"a 4096-byte buffer", 4096, 4096}, Case{"no buffer", 0, 0}}) {
    SCOPED_TRACE(c.what);
    plat::Sleep(40);  // a frame more in the ring
    OwningBlip blip(c.buffer);
    // Set to 4096 in both cases. Without a buffer the request must still ask for 0 bytes, so the
    // limit comes from what the buffer holds and not from this count.
    blip.SetParam(B::ByteCount, 4096);
    StreamsDataVideoImage image;
    EXPECT_EQ(ReadAudioAsked(node, image, blip), std::vector<std::uint32_t>{c.asked});
    EXPECT_EQ(blip.ParamAsInt64(B::ByteCount), c.asked);
    // The picture is transferred in full in both cases: 5120 x 1080 is 5,529,600 bytes, so a short
    // or missing audio buffer does not cost the video.
    EXPECT_EQ(image.ParamAsInt64(I::DataSize), 5120 * 1080);
  }
}

TEST_F(SingleCardTest, PrepareSizesWithoutVancAndAWideFlipGoesInOnePiece) {
  StreamsDevice2Qvb7& node = Running(Set(D::Flags, 33));
  StreamsDataVideoImage image;
  StreamsDataFrame frame;
  frame.AddItem(&image, true);
  ASSERT_EQ(node.PrepareFrame(&frame), StreamsStatus::Ok);
  // 1080i v210: 5120 bytes a row, 5,529,600 bytes; VANC lines are never added.
  EXPECT_EQ(image.ParamAsInt64(I::Height), 1080);
  EXPECT_EQ(image.ParamAsInt64(I::DataSize), 5529600);
  EXPECT_EQ(image.ParamAsInt64(I::VancLines), 0);

  // A 4096-wide flipped image: one transfer with the flip field 1 and no line DMA.
  std::vector<std::uint8_t> pixels(4096 * 4 * 8);
  // The prepare step has just described a 1080i picture; these lines replace its geometry with 8
  // rows of 16,384 bytes, 131,072 in all, to match the buffer. All of them must agree, since the
  // transfer takes its sizes from the image.
  image.SetParam(I::Width, 4096);
  image.SetParam(I::Height, 8);
  image.SetParam(I::RowBytes, 4096 * 4);
  image.SetParam(I::DataSize, static_cast<std::int64_t>(pixels.size()));
  image.SetParam(I::DataPointer, static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(pixels.data())));
  image.SetParam(I::Flip, 1);
  machine().ClearLogs();
  ASSERT_EQ(node.TransferFrame(&frame, false), StreamsStatus::Ok);
  std::vector<std::uint32_t> flips;
  for (const LoggedRequest& r : Log()) {
    // The transfer record starts at byte 32 of the request and the flip field lies 80 bytes into
    // it. Collecting the field of each transfer also counts them.
    if (r.id == kIdTransfer) flips.push_back(Bytes32(r, 32 + 80));
  }
  EXPECT_EQ(flips, std::vector<std::uint32_t>{1});
  EXPECT_EQ(CountIf(Log(), [](const LoggedRequest& r) { return r.id == kIdDma; }), 0u);
}

TEST_F(SingleCardTest, AWrittenImageIsPlayedOutOnSpecZero) {
  StreamsDevice2Qvb7& node = Running(Set(D::Direction, 1));
  std::vector<std::uint8_t> pixels(5529600, 0x5A);
  StreamsDataVideoImage image;
  // No prepare step runs before a write here, so the caller fills in the whole description: 1080
  // rows of 5120 bytes is the 5,529,600 bytes of the buffer.
  image.SetParam(I::Width, 1920);
  image.SetParam(I::Height, 1080);
  image.SetParam(I::RowBytes, 5120);
  image.SetParam(I::DataSize, static_cast<std::int64_t>(pixels.size()));
  image.SetParam(I::DataPointer, static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(pixels.data())));
  image.SetParam(I::Fourcc, 0x76323130);  // v210
  EXPECT_EQ(node.Write(&image), StreamsStatus::Ok);
  EXPECT_EQ(Specs(kIdTransfer), std::vector<std::uint32_t>{0});
}

TEST_F(SingleCardTest, CommandsWithAndWithoutACard) {
  namespace C = StreamsControlCommand;
  // The last value is -4294967289, whose low 32 bits are 7. It must be refused as a whole number;
  // a dispatch that cut the command to 32 bits would see 7.
  const std::int64_t every[] = {C::Start, C::Pause, C::Stop, C::WaitFrameCard1, C::PauseFlagged, C::PauseAlternate,
                                C::Flush, C::Configure, C::ActiveFrameCommand, C::WaitFrameCard2, C::SetupPlayout2,
                                C::SetupPlayout3, C::SetupPlayoutN, C::WaitFrameCard3, 0, 8, -5,
                                7 - (std::int64_t{1} << 32)};
  {
    StreamsDevice2Qvb7& fresh = Make();
    for (const std::int64_t command : every) {
      EXPECT_EQ(Command(fresh, command), StreamsStatus::NotSupported) << command;
    }
    // A command must not open the board as a side effect: with no card it is answered and nothing
    // else happens.
    EXPECT_EQ(machine().OpenHandleCount(), 0u);
  }

  struct Case {
    std::int64_t command;
    std::int32_t status;
    std::vector<std::uint32_t> ring;  // frame-ring commands sent, in order
  };
  // The cases share one node and run in this order, so each starts from the ring state the one
  // before left. A new case belongs where that state suits it. Stop also flushes, and the three
  // pause commands send the same single request.
  const Case cases[] = {
      {C::Start, StreamsStatus::Ok, {kRingStart}},
      {C::Pause, StreamsStatus::Ok, {kRingPause}},
      {C::PauseFlagged, StreamsStatus::Ok, {kRingPause}},
      {C::PauseAlternate, StreamsStatus::Ok, {kRingPause}},
      {C::Stop, StreamsStatus::Ok, {kRingStop, kRingFlush}},
      {C::Flush, StreamsStatus::Ok, {kRingFlush}},
      {C::WaitFrameCard1, StreamsStatus::Ok, {}},
      {C::Configure, StreamsStatus::Ok, {kRingStop, kRingInit}},
      {C::ActiveFrameCommand, StreamsStatus::Ok, {kRingFlush}},
      {C::WaitFrameCard2, StreamsStatus::NotSupported, {}},
      {C::SetupPlayout2, StreamsStatus::NotSupported, {}},
      {C::SetupPlayout3, StreamsStatus::NotSupported, {}},
      {C::SetupPlayoutN, StreamsStatus::NotSupported, {}},
      {C::WaitFrameCard3, StreamsStatus::NotSupported, {}},
      {0, StreamsStatus::NotSupported, {}},
      {8, StreamsStatus::NotSupported, {}},
      {-5, StreamsStatus::NotSupported, {}},
      {7 - (std::int64_t{1} << 32), StreamsStatus::NotSupported, {}},
  };
  // Configured and not Running, since the first case is the start itself.
  StreamsDevice2Qvb7& node = Configured();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    machine().ClearLogs();
    EXPECT_EQ(Command(node, c.command), c.status);
    std::vector<std::uint32_t> ring;
    for (const LoggedRequest& r : Log()) {
      // Status reads and other requests are passed over, so the list compares just the ring
      // commands and their order.
      if (!IsRingCommand(r)) continue;
      ring.push_back(RingCommand(r));
      EXPECT_EQ(RingSpec(r), 2u);  // the node's own channel
    }
    EXPECT_EQ(ring, c.ring);
  }

  // A start or flush the card refuses answers 7.
  machine().RefuseRequests(kIdRingControl, 1);
  EXPECT_EQ(Command(node, C::Start), StreamsStatus::DeviceFailed);
  // The single refusal was used up by the start, so it has to be set again for the flush.
  machine().RefuseRequests(kIdRingControl, 1);
  EXPECT_EQ(Command(node, C::Flush), StreamsStatus::DeviceFailed);
}

TEST_F(SingleCardTest, TheActiveFrameCommandReadsTheNodesOwnRingThenFlushes) {
  // Command 15 itself goes through the kernel driver's path without a request (it is above
  // the commands that path turns into one): the log holds the status read and the flush.
  StreamsDevice2Qvb7& node = Running();
  machine().ClearLogs();
  EXPECT_EQ(Command(node, StreamsControlCommand::ActiveFrameCommand), StreamsStatus::Ok);
  std::vector<std::vector<std::uint32_t>> ring;
  for (const LoggedRequest& r : Log()) {
    // Pairs the request id with its spec, so the comparison checks both the order, status before
    // flush, and that each goes to the node's own ring.
    if (r.id == kIdRingStatus || IsRingCommand(r)) ring.push_back({r.id, RingSpec(r)});
  }
  EXPECT_EQ(ring, (std::vector<std::vector<std::uint32_t>>{{kIdRingStatus, 2}, {kIdRingControl, 2}}));
  machine().RefuseRequests(kIdRingControl, 1);
  // The refusal meets the flush, the one ring control request this command sends, so its failure
  // decides the answer even though the status read went through.
  EXPECT_EQ(Command(node, StreamsControlCommand::ActiveFrameCommand), StreamsStatus::DeviceFailed);
}

TEST_F(SingleCardTest, ReportsReadTheNodesOwnRing) {
  {
    StreamsDevice2Qvb7& fresh = Make();
    StreamsDataDevice report;
    StreamsDataStamp stamp;
    EXPECT_EQ(fresh.GetData(&report), StreamsStatus::NotSupported);
    EXPECT_EQ(fresh.GetData(&stamp), StreamsStatus::NotSupported);
  }
  struct Case {
    std::int32_t direction;
    std::uint32_t spec;
  };
  // Capture (2) must read spec 2 and playout (1) spec 0. A report fixed to the capture ring would
  // pass the first case and fail the second.
  for (const Case& c : {Case{2, 2}, Case{1, 0}}) {
    SCOPED_TRACE(c.direction);
    StreamsDevice2Qvb7& node = Configured(Set(D::Direction, c.direction));
    machine().ClearLogs();
    StreamsDataDevice report;
    ASSERT_EQ(node.GetData(&report), StreamsStatus::Ok);
    EXPECT_EQ(Specs(kIdRingStatus), std::vector<std::uint32_t>{c.spec});
    // Seven, from the ring's frames 0 to 6 with both ends counted.
    EXPECT_EQ(report.ParamAsInt(D::FrameCount), 7);
    EXPECT_EQ(report.ParamAsInt(D::VideoFormat), 17);  // 1080i 59.94
    EXPECT_EQ(report.ParamAsInt(D::PixelFormat), 1);
    EXPECT_EQ(report.ParamAsInt(D::Direction), c.direction);  // the node's own settings first
    // Without this the status read made for the report above would be counted with the one made
    // for the stamp.
    machine().ClearLogs();
    StreamsDataStamp stamp;
    ASSERT_EQ(node.GetData(&stamp), StreamsStatus::Ok);
    EXPECT_EQ(Specs(kIdRingStatus), std::vector<std::uint32_t>{c.spec});
    EXPECT_EQ(Specs(kIdFrameStamp), std::vector<std::uint32_t>{c.spec});
    node.Close();
  }
  // The driver's registers as reported: no folding of the 1080p variants here, and register
  // 10121's flag left as the settings hold it.
  StreamsDevice2Qvb7& node = Make(Set(D::VReg10121Set, 0));
  ASSERT_EQ(node.OpenDevice(false), StreamsStatus::Ok);
  SetReg(10273, 19);  // 1080p 59.94, second form
  SetReg(10121, 9);
  StreamsDataDevice report;
  ASSERT_EQ(node.GetData(&report), StreamsStatus::Ok);
  EXPECT_EQ(report.ParamAsInt(D::InputVideoFormat), VYXVideoFormatQvb7::FromQvb7(static_cast<QVB7VideoFormat>(19)));
  EXPECT_EQ(report.ParamAsInt(D::FormatVariant), 0);
  // Register 10121 holds 9, so a report that derived the flag from the register would not leave
  // the 0 from the settings.
  EXPECT_EQ(report.ParamAsInt(D::VReg10121Set), 0);
}

TEST_F(SingleCardTest, TheNodesOwnOperationsWithoutACardSendNothing) {
  // A fresh node and a closed one: the set-up answers 3 (false), the frame wait returns at
  // once, the formats from the settings are unknown, and no request reaches the board.
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed);
    StreamsDevice2Qvb7& node = Make();
    if (closed) {
      ASSERT_EQ(node.OpenDevice(true), StreamsStatus::Ok);
      node.Close();
    }
    // The open and close of the second round have filled the log, so it is emptied before the
    // calls that must send nothing.
    machine().ClearLogs();
    const std::int64_t before = plat::clock::NowTicks();
    EXPECT_EQ(node.ConfigureFromSettings(), StreamsStatus::NotSupported);
    EXPECT_FALSE(node.SetupFrameRing(StreamsDeviceFlags::Video, kQVB7Format1080i5994,
                                     static_cast<QVB7FrameBufferFormat>(0), 1));
    node.WaitForFrame();
    // Both directions are tried because they look in different places, playout at the board's
    // format and capture at the input's, and neither can be had without a card.
    for (std::int32_t direction : {1, 2}) {
      StreamsDataDevice settings;
      settings.SetParam(D::Direction, direction);
      EXPECT_EQ(node.VideoFormatFromSettings(settings), 0) << direction;
      // The end value stands for "no format": 0 cannot, since it is a real frame-buffer format,
      // 10-bit YCbCr.
      EXPECT_EQ(node.FrameBufferFormatFromSettings(settings), kQVB7FrameBufferFormatEnd) << direction;
    }
    // The simulated clock has not moved, so the frame wait returned without waiting.
    EXPECT_EQ(plat::clock::NowTicks(), before);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(machine().OpenHandleCount(), 0u);
  }
}

TEST_F(SingleCardTest, FormatOperations) {
  StreamsDevice2Qvb7& node = Make();
  // Without a card: getters 0, setters do nothing.
  EXPECT_EQ(node.GetVideoFormat(), 0);
  EXPECT_EQ(node.GetPixelFormat(), 0);
  EXPECT_EQ(node.GetInputVideoFormat(), 0);
  EXPECT_EQ(node.GetDefaultPixelFormat(), 0);
  EXPECT_FALSE(node.IsVReg10367Clear());
  // A setter without a card must not be remembered and applied later: after the open the format is
  // still the board's 17 and not 720p.
  node.SetVideoFormat(VYXVideoFormatQvb7::FromQvb7(kQVB7Format720p5994));
  ASSERT_EQ(node.OpenDevice(false), StreamsStatus::Ok);
  EXPECT_EQ(node.GetVideoFormat(), 17);

  const std::int32_t vyx720 = VYXVideoFormatQvb7::FromQvb7(kQVB7Format720p5994);
  node.SetVideoFormat(vyx720);
  EXPECT_EQ(node.GetVideoFormat(), vyx720);
  node.SetVideoFormat(78);  // counts as 0, QVB7 format 0, which the board does not list
  // An id with no format the board lists leaves the last good one in place. The pixel format below
  // behaves the same way with id 22.
  EXPECT_EQ(node.GetVideoFormat(), vyx720);
  node.SetPixelFormat(4);  // 8-bit RGB
  EXPECT_EQ(node.GetPixelFormat(), 4);
  node.SetPixelFormat(22);  // no frame-buffer format
  EXPECT_EQ(node.GetPixelFormat(), 4);

  struct Kind {
    std::uint32_t value;
    std::int32_t id;
  };
  for (const Kind& k : {Kind{0, 1}, Kind{1, 8}, Kind{2, 2}, Kind{3, 4}, Kind{9, 1}}) {
    SetReg(kDefaultPixelKind, k.value);
    EXPECT_EQ(node.GetDefaultPixelFormat(), k.id) << k.value;
  }
  // A read that fails answers 0, unlike an unlisted kind such as 9, which answers 1. The caller
  // can thus tell a failed read from the default.
  ASSERT_TRUE(machine().FailRegisterRead(key_, kDefaultPixelKind, 1));
  EXPECT_EQ(node.GetDefaultPixelFormat(), 0);
  SetReg(10273, static_cast<std::uint32_t>(kQVB7Format720p5994));
  EXPECT_EQ(node.GetInputVideoFormat(), vyx720);
  // Clear means exactly 0. With no card the answer was false as well, so a false does not prove
  // that the register holds a value.
  SetReg(10367, 0);
  EXPECT_TRUE(node.IsVReg10367Clear());
  SetReg(10367, 2);
  EXPECT_FALSE(node.IsVReg10367Clear());
}

TEST_F(SingleCardTest, SerialPortOnTheNodesCard) {
  StreamsDevice2Qvb7& fresh = Make();
  std::uint8_t bytes[4] = {1, 2, 3, 4};
  StreamsDataBuffer buffer;
  buffer.SetParam(StreamsBufferParam::Data, static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(bytes)));
  buffer.SetParam(StreamsBufferParam::Size, 4);
  // Without a card the serial port answers 7, where the commands and reports answer 3.
  EXPECT_EQ(fresh.Write(&buffer), StreamsStatus::DeviceFailed);
  EXPECT_EQ(fresh.Read(&buffer), StreamsStatus::DeviceFailed);

  // Without a claim interrupt 15 was never subscribed: the receive's wait fails at once.
  ASSERT_EQ(fresh.OpenDevice(false), StreamsStatus::Ok);
  const std::int64_t before = plat::clock::NowTicks();
  // An empty receive is not an error: the status is Ok and the done count of 0 says that nothing
  // came. Callers must look at the count.
  EXPECT_EQ(fresh.Read(&buffer), StreamsStatus::Ok);
  EXPECT_EQ(buffer.ParamAsInt64(StreamsBufferParam::DoneCount), 0);
  EXPECT_EQ(plat::clock::NowTicks(), before);
  fresh.Close();

  StreamsDevice2Qvb7& node = Configured();
  ASSERT_TRUE(machine().Rs422Arrive(key_, {9, 8, 7}));
  EXPECT_EQ(node.Read(&buffer), StreamsStatus::Ok);
  // Three bytes had arrived for a buffer of four, so the count says how much of the buffer is
  // valid, and the fourth byte is not part of the receive.
  EXPECT_EQ(buffer.ParamAsInt64(StreamsBufferParam::DoneCount), 3);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 3), (std::vector<std::uint8_t>{9, 8, 7}));
  machine().ClearLogs();
  EXPECT_EQ(node.Write(&buffer), StreamsStatus::Ok);
  // A write sends the buffer's full size, not the 3 left in the done count by the read, and puts
  // one byte in register 70 at a time, hence the four writes.
  EXPECT_EQ(buffer.ParamAsInt64(StreamsBufferParam::DoneCount), 4);
  EXPECT_EQ(CountIf(Log(), [](const LoggedRequest& r) { return IsWrite(r, 70); }), 4u);
  buffer.SetParam(StreamsBufferParam::Data, 0);
  // A buffer without a data pointer gets a status of its own, apart from the empty receive, which
  // is Ok with a count of 0.
  EXPECT_EQ(node.Read(&buffer), StreamsStatus::NoData);
}

}  // namespace
