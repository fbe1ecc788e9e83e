// The capture device node on the simulated machine: settings as the acquire plug-in passes
// them, the node opened on them, and the requests the board saw, decoded here from their
// raw bytes (register requests from the log's fields; frame-ring commands: command at byte
// 24, channel spec at 28, first and last frame at 32 and 36).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/sim/driver/machine.h"
#include "streams/StreamsDeviceQvb7.h"
#include "tests/streams/LogSink.h"

using plat::sim::BoardKey;
using plat::sim::LoggedRequest;

// Property Ids of the requests the tests pick out of the log.
inline constexpr std::uint32_t kIdRegister = 0;
inline constexpr std::uint32_t kIdInterrupt = 3;
inline constexpr std::uint32_t kIdSubscribe = 11;
inline constexpr std::uint32_t kIdRingControl = 6;
inline constexpr std::uint32_t kIdRingStatus = 7;
inline constexpr std::uint32_t kIdFrameStamp = 8;
inline constexpr std::uint32_t kIdTransfer = 9;
inline constexpr std::uint32_t kIdDma = 5;
inline constexpr std::uint32_t kIdRingInit = 18;
// Frame-ring commands of Ids 6 and 18.
inline constexpr std::uint32_t kRingInit = 0;
inline constexpr std::uint32_t kRingStart = 1;
inline constexpr std::uint32_t kRingStop = 2;
inline constexpr std::uint32_t kRingPause = 3;
inline constexpr std::uint32_t kRingFlush = 6;

inline constexpr std::uint32_t k8BIM = 0x3842494D;

inline std::uint32_t Bytes32(const LoggedRequest& r, std::size_t at) {
  if (r.bytes.size() < at + 4) return 0xFFFFFFFF;
  return r.bytes[at] | (r.bytes[at + 1] << 8) | (r.bytes[at + 2] << 16) |
         (static_cast<std::uint32_t>(r.bytes[at + 3]) << 24);
}
inline bool IsRingCommand(const LoggedRequest& r) { return r.id == kIdRingControl || r.id == kIdRingInit; }
inline std::uint32_t RingCommand(const LoggedRequest& r) { return Bytes32(r, 24); }
inline std::uint32_t RingSpec(const LoggedRequest& r) { return Bytes32(r, 28); }
// A ring initialisation: command 0 of Id 6 (options at byte 44) or Id 18 (options at 72).
inline bool IsRingInit(const LoggedRequest& r) {
  return (r.id == kIdRingControl && RingCommand(r) == kRingInit) || r.id == kIdRingInit;
}
inline std::vector<std::uint8_t> InitOptions(const LoggedRequest& r) {
  const std::size_t at = r.id == kIdRingInit ? 72 : 44;
  if (r.bytes.size() < at + 8) return {};
  return {r.bytes.begin() + static_cast<std::ptrdiff_t>(at), r.bytes.begin() + static_cast<std::ptrdiff_t>(at + 8)};
}
inline bool IsWrite(const LoggedRequest& r, std::uint32_t reg) { return r.id == kIdRegister && r.IsSet() && r.reg == reg; }
inline bool IsRead(const LoggedRequest& r, std::uint32_t reg) { return r.id == kIdRegister && r.IsGet() && r.reg == reg; }

class CaptureDeviceTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(machine().Configure(""));  // the default board: type 8, 1080i 59.94
    machine().SetLogging(true);
    key_ = {8, 0};
  }
  void TearDown() override {
    node_.reset();
    machine().Configure("");
  }
  static plat::sim::Machine& machine() { return plat::sim::Machine::Get(); }
  // A machine of two boards, each board 0 of its type: type 8 (index 0) and type 256 with
  // board ID 0x10518400 (index 1), so that an index is the scanner's and not a board number.
  static std::pair<BoardKey, BoardKey> TwoBoardTypes() {
    EXPECT_TRUE(machine().Configure("boards=0"));
    plat::sim::BoardSpec first;
    first.type = 8;
    plat::sim::BoardSpec second;
    second.type = 256;
    second.board_id = 0x10518400;
    const BoardKey a = machine().AddBoard(first);
    return {a, machine().AddBoard(second)};
  }
  // The plug-in's settings: board 0, card mask 62, "8BIM", capture, video only.
  static void PluginSettings(StreamsDataDevice& s) {
    s.SetParam(StreamsDeviceParam::BoardIndex, 0);
    s.SetParam(StreamsDeviceParam::CardMask, 62);
    s.SetParam(StreamsDeviceParam::AppSignature, k8BIM);
    s.SetParam(StreamsDeviceParam::Direction, 2);
    s.SetParam(StreamsDeviceParam::Flags, 1);
  }
  // A node with the plug-in's settings as `edit` changes them, opened; its answer in
  // open_status_.
  StreamsDeviceQvb7& Open(const std::function<void(StreamsDataDevice&)>& edit = {}) {
    StreamsDataDevice settings;
    PluginSettings(settings);
    if (edit) edit(settings);
    node_ = std::make_unique<StreamsDeviceQvb7>();
    node_->SetLink(&sink_, 0);
    node_->SetData(&settings);
    open_status_ = node_->OpenDevice(false);
    return *node_;
  }
  std::uint32_t Reg(std::uint32_t number) const { return machine().Register(key_, number).value_or(0xBAD0BAD0u); }
  void SetReg(std::uint32_t number, std::uint32_t value) { ASSERT_TRUE(machine().SetRegister(key_, number, value)); }
  std::vector<LoggedRequest> Log() const { return machine().BoardLog(key_); }
  // Reads a frame of `image` and `blip` through `node` with a clean log (the read must answer
  // 0), and answers the audio size each transfer of the read asked for (record offset 32).
  template <class Node>
  std::vector<std::uint32_t> ReadAudioAsked(Node& node, StreamsData& image, StreamsData& blip) {
    StreamsDataFrame frame;
    frame.AddItem(&image, true);
    frame.AddItem(&blip, true);
    machine().ClearLogs();
    EXPECT_EQ(node.Read(&frame), StreamsStatus::Ok);
    std::vector<std::uint32_t> asked;
    for (const LoggedRequest& r : Log()) {
      if (r.id == kIdTransfer) asked.push_back(Bytes32(r, 32 + 32));
    }
    return asked;
  }
  // The driver refuses every frame-ring command and initialisation (Ids 6 and 18), stops
  // included, until ClearFaults.
  static void RefuseRingCommands() {
    machine().RefuseRequests(kIdRingControl, -1);
    machine().RefuseRequests(kIdRingInit, -1);
  }
  // The state of the board's ring of `spec` as a card of its own reads it (0: not initialised).
  std::uint32_t RingState(QVB7ChannelSpec spec) const {
    CQVB7Card card(0, false, 0x108, nullptr);
    QVB7FrameRingStatus status{};
    return card.GetFrameRingStatus(spec, &status) ? status.state : 0xBAD0BAD0u;
  }
  static std::size_t CountIf(const std::vector<LoggedRequest>& log, bool (*pred)(const LoggedRequest&)) {
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), pred));
  }
  BoardKey key_;
  LogSink sink_;
  std::unique_ptr<StreamsDeviceQvb7> node_;
  std::int32_t open_status_ = -1;
};
