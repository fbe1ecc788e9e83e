// The driver-interface base: the state an open sets up, the remote forms without a
// connection, and the event slots and counters by interrupt type. Then a remote board,
// opened through the remote-access client on the tests' own peer (in memory, on the virtual
// clock), whose board is a board of the simulated driver: every operation the protocol
// carries answers as the same operation on the board opened locally; those it does not
// carry fail without an exchange.
#include "device/CQVB7DriverInterface.h"

#include <cstring>

#include "TestPeer.h"
#include "device/CQVB7Card.h"
#include "device/CQVB7WinDriverInterface.h"
#include "device/QVB7Register.h"
#include "platform/clock.h"
#include "platform/sim/memory_sockets.h"
#include "tests/device/DeviceFixture.h"

namespace {

class DriverInterfaceBaseTest : public DeviceTest {
 protected:
  void TearDown() override {
    driver_.Close();
    DeviceTest::TearDown();
  }
  CQVB7WinDriverInterface driver_;
};

TEST_F(DriverInterfaceBaseTest, OpenStoresTheFrameMemoryOfTheRasterInForce) {
  // MERVA 3: frames at a 32 MiB offset, 32 base frames of 8 MiB, two per frame at geometry 8.
  const BoardKey key = machine().AddBoard(Spec(8, 0x10196500u));
  ASSERT_TRUE(machine().SetRegister(key, 0, 8u << 3));
  EXPECT_EQ(driver_.GetFrameBufferOffset(), 0u);
  ASSERT_TRUE(driver_.Open(0, false, 8, nullptr));
  EXPECT_EQ(driver_.GetFrameBufferOffset(), 0x2000000u);
  EXPECT_EQ(driver_.GetActiveFrameBufferSize(), 0x1000000u);
  EXPECT_EQ(driver_.GetActiveFrameBufferCount(), 16u);
  EXPECT_EQ(driver_.GetFrameBufferPointer(0), nullptr);
  EXPECT_EQ(driver_.GetRegisterWindow(), nullptr);
  EXPECT_EQ(driver_.GetAuxMemory(), nullptr);
}

TEST_F(DriverInterfaceBaseTest, RemoteFormsWithoutAConnectionFail) {
  std::uint32_t value = 3;
  EXPECT_FALSE(driver_.CQVB7DriverInterface::ReadRegister(50, &value, 0xFFFFFFFF, 0));
  EXPECT_EQ(value, 3u);
  EXPECT_FALSE(driver_.CQVB7DriverInterface::WriteRegister(50, 1, 0xFFFFFFFF, 0));
  EXPECT_FALSE(driver_.CQVB7DriverInterface::WaitForInterrupt(0, 50));
  EXPECT_FALSE(driver_.OpenRemote(0, true, 8, ""));
  EXPECT_FALSE(driver_.OpenRemote(0, true, 8, nullptr));
  EXPECT_FALSE(driver_.CQVB7DriverInterface::DisplayError("text"));
  EXPECT_TRUE(plat::ui_journal::Entries().empty());
  EXPECT_FALSE(driver_.CloseRemote());  // no connection to close
  EXPECT_FALSE(driver_.IsRemote());
  EXPECT_EQ(driver_.GetRemoteProtocolVersion(), 0u);
}

TEST_F(DriverInterfaceBaseTest, EventSlotsAndCountersByInterruptType) {
  // Types without an event slot answer no event and count nothing.
  for (const std::uint32_t type : {1u, 12u, 13u, 16u, 20u, 23u, 26u, 27u, 29u, 31u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(driver_.GetInterruptEventHandle(type), nullptr);
    driver_.IncrementEventCount(type);
    EXPECT_EQ(driver_.GetEventCount(type), 0u);
  }
  // Types with a slot but no counter.
  for (const std::uint32_t type : {7u, 8u, 9u, 10u, 11u, 14u, 15u, 28u}) {
    SCOPED_TRACE(type);
    driver_.IncrementEventCount(type);
    EXPECT_EQ(driver_.GetEventCount(type), 0u);
  }
  // Counted types count one each, apart from one another.
  const std::uint32_t counted[] = {0, 2, 3, 24, 25, 4, 5, 6};
  for (std::size_t i = 0; i < std::size(counted); ++i) {
    for (std::size_t n = 0; n <= i; ++n) driver_.IncrementEventCount(counted[i]);
  }
  for (std::size_t i = 0; i < std::size(counted); ++i) EXPECT_EQ(driver_.GetEventCount(counted[i]), i + 1);
}

// --- A remote board ----------------------------------------------------------------------

constexpr const char* kHost = "board-server.test";

// A driver interface whose event slots the peer can subscribe, as a server would.
class ServerInterface : public CQVB7WinDriverInterface {
 public:
  plat::HANDLE* Slot(std::uint32_t type) { return &events_[EventSlot(type)]; }
};

// The peer's board: a board of the simulated driver, opened locally by the server.
class SimulatedBoard : public TestPeerBoard {
 public:
  bool Open(std::uint32_t board_number, std::uint32_t board_type) override {
    driver.Close();
    if (!driver.Open(static_cast<std::uint16_t>(board_number), false, board_type, nullptr)) return false;
    driver.ConfigureInterrupt(true, 0);
    driver.ConfigureSubscription(true, 0, driver.Slot(0));
    return true;
  }
  bool Read(std::uint32_t reg, std::uint32_t mask, std::uint32_t shift, std::uint32_t* value) override {
    return driver.ReadRegister(reg, value, mask, shift);
  }
  bool Write(std::uint32_t reg, std::uint32_t value, std::uint32_t mask, std::uint32_t shift) override {
    return driver.WriteRegister(reg, value, mask, shift);
  }
  bool Wait(std::uint32_t type, std::uint32_t timeout_ms) override { return driver.WaitForInterrupt(type, timeout_ms); }
  bool FrameRing(std::uint32_t command, std::uint32_t channel, bool pause, std::uint8_t* status) override {
    QVB7FrameRingRequest request{};
    request.command = command;
    request.channelSpec = channel;
    request.options[0] = pause;
    request.pointer1 = status;
    return driver.FrameRing(request);
  }
  bool BitFile(std::uint32_t selector, std::uint8_t* info) override {
    QVB7BitFileInfo record{};
    if (!driver.DriverGetBitFileInformation(&record, selector)) return false;
    std::memcpy(info, &record, sizeof record);
    return true;
  }
  bool BuildInfo(std::uint32_t*, std::uint32_t*, char*) override { return false; }
  ServerInterface driver;
};

class RemoteBoardTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    key_ = machine().AddBoard(Spec(BOARDTYPE_QVB7));
    peer_.Serve(kHost);
  }
  void TearDown() override {
    remote_.Close();
    local_.Close();
    board_.driver.Close();
    DeviceTest::TearDown();
  }
  void OpenBoth() {
    ASSERT_TRUE(remote_.Open(0, false, BOARDTYPE_QVB7, kHost));
    ASSERT_TRUE(local_.Open(0, false, BOARDTYPE_QVB7, nullptr));
    ASSERT_TRUE(remote_.IsRemote());
  }

  SimulatedBoard board_;
  TestPeer peer_{&board_};
  CQVB7WinDriverInterface remote_;
  CQVB7WinDriverInterface local_;
  BoardKey key_;
};

TEST_F(RemoteBoardTest, RegisterOperationsAnswerAsTheLocalBoardDoes) {
  OpenBoth();
  EXPECT_EQ(remote_.GetOpenBoardID(), local_.GetOpenBoardID());
  EXPECT_EQ(remote_.GetActiveFrameBufferSize(), local_.GetActiveFrameBufferSize());
  EXPECT_EQ(remote_.GetRemoteProtocolVersion(), 3u);
  EXPECT_EQ(local_.GetRemoteProtocolVersion(), 0u);

  ASSERT_TRUE(remote_.WriteRegister(1234, 0xA5, 0xFF0u, 4));
  std::uint32_t remote_value = 0;
  std::uint32_t local_value = 1;
  ASSERT_TRUE(remote_.ReadRegister(1234, &remote_value, 0xFFFFFFFFu, 0));
  ASSERT_TRUE(local_.ReadRegister(1234, &local_value, 0xFFFFFFFFu, 0));
  EXPECT_EQ(remote_value, local_value);
  EXPECT_EQ(remote_value, 0xA50u);

  QVB7RegisterItem remote_items[4] = {{50, 0, 0xFFFFFFFFu, 0}, {1234, 0, 0xF0u, 4}, {1, 0, 0x78u, 3}, {1234, 0, 0xFFFFFFFFu, 0}};
  QVB7RegisterItem local_items[4];
  std::memcpy(local_items, remote_items, sizeof remote_items);
  ASSERT_TRUE(remote_.ReadRegisterMulti(4, nullptr, remote_items));
  ASSERT_TRUE(local_.ReadRegisterMulti(4, nullptr, local_items));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(remote_items[i].value, local_items[i].value) << i;

  // A failing register: both fail, name it, and keep the value.
  ASSERT_TRUE(machine().FailRegisterRead(key_, 1234, 2));
  remote_value = local_value = 0xFEEDu;
  EXPECT_FALSE(remote_.ReadRegister(1234, &remote_value, 0xFFFFFFFFu, 0));
  EXPECT_FALSE(local_.ReadRegister(1234, &local_value, 0xFFFFFFFFu, 0));
  EXPECT_EQ(remote_value, 0xFEEDu);
  EXPECT_EQ(local_value, 0xFEEDu);
  ASSERT_TRUE(machine().FailRegisterRead(key_, 1234, 2));
  for (auto& item : remote_items) item.value = 0xAAu;
  std::memcpy(local_items, remote_items, sizeof remote_items);
  std::uint32_t remote_failed = 0;
  std::uint32_t local_failed = 0;
  EXPECT_FALSE(remote_.ReadRegisterMulti(4, &remote_failed, remote_items));
  EXPECT_FALSE(local_.ReadRegisterMulti(4, &local_failed, local_items));
  EXPECT_EQ(remote_failed, local_failed);
  EXPECT_EQ(remote_failed, 1234u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(remote_items[i].value, local_items[i].value) << i;
  ASSERT_TRUE(machine().FailRegisterWrite(key_, 77, 2));
  EXPECT_FALSE(remote_.WriteRegister(77, 1, 1, 0));
  EXPECT_FALSE(local_.WriteRegister(77, 1, 1, 0));
}

TEST_F(RemoteBoardTest, WaitsAndBitFileInformationAnswerAsTheLocalBoardDoes) {
  OpenBoth();
  ASSERT_TRUE(local_.ConfigureInterrupt(true, 0));
  ServerInterface* local = static_cast<ServerInterface*>(&local_);
  ASSERT_TRUE(local_.ConfigureSubscription(true, 0, local->Slot(0)));
  EXPECT_TRUE(remote_.WaitForInterrupt(0, 50));
  EXPECT_TRUE(local_.WaitForInterrupt(0, 50));
  EXPECT_FALSE(remote_.WaitForInterrupt(15, 50));  // no event for the type
  EXPECT_FALSE(local_.WaitForInterrupt(15, 50));

  QVB7BitFileInfo remote_info;
  QVB7BitFileInfo local_info;
  std::memset(&remote_info, 0, sizeof remote_info);
  std::memset(&local_info, 0, sizeof local_info);
  ASSERT_TRUE(remote_.DriverGetBitFileInformation(&remote_info, 0));
  ASSERT_TRUE(local_.DriverGetBitFileInformation(&local_info, 0));
  EXPECT_EQ(remote_info.bitFileType, local_info.bitFileType);
  EXPECT_EQ(remote_info.bitstreamLength, local_info.bitstreamLength);
  EXPECT_EQ(std::memcmp(remote_info.designName, local_info.designName, sizeof local_info.designName - 1), 0);
  // Build information: a remote board's, never a local one's.
  QVB7BuildInfo build{};
  EXPECT_FALSE(local_.DriverGetBuildInformation(&build));
}

TEST_F(RemoteBoardTest, OperationsTheProtocolDoesNotCarryFailWithoutAnExchange) {
  OpenBoth();
  std::uint8_t buffer[64] = {};
  plat::HANDLE event = nullptr;
  std::uint32_t count = 0;
  struct Case {
    const char* name;
    bool (*run)(CQVB7WinDriverInterface&, std::uint8_t*, plat::HANDLE*, std::uint32_t*);
  };
  const Case cases[] = {
      {"interrupt enable", [](CQVB7WinDriverInterface& d, std::uint8_t*, plat::HANDLE*, std::uint32_t*) { return d.ConfigureInterrupt(true, 0); }},
      {"subscription", [](CQVB7WinDriverInterface& d, std::uint8_t*, plat::HANDLE* e, std::uint32_t*) { return d.ConfigureSubscription(true, 0, e); }},
      {"interrupt count", [](CQVB7WinDriverInterface& d, std::uint8_t*, plat::HANDLE*, std::uint32_t* c) { return d.getInterruptCount(0, c); }},
      {"DMA", [](CQVB7WinDriverInterface& d, std::uint8_t* b, plat::HANDLE*, std::uint32_t*) { return d.DmaTransfer(0, true, 0, b, 0, 64, true); }},
      {"lock", [](CQVB7WinDriverInterface& d, std::uint8_t* b, plat::HANDLE*, std::uint32_t*) { return d.LockDmaBuffer(b, 64); }},
      {"map registers", [](CQVB7WinDriverInterface& d, std::uint8_t*, plat::HANDLE*, std::uint32_t*) { return d.MapRegisters(); }},
      {"map aux memory", [](CQVB7WinDriverInterface& d, std::uint8_t*, plat::HANDLE*, std::uint32_t*) { return d.MapAuxMemory(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = peer_.QueryCount();
    EXPECT_FALSE(c.run(remote_, buffer, &event, &count));
    // The event requests read the driver word first, a register read like any other; the
    // operation itself has no exchange.
    const auto queries = peer_.Queries();
    for (std::size_t i = before; i < queries.size(); ++i) EXPECT_EQ(queries[i].type, 4);
  }
}

TEST_F(RemoteBoardTest, ARemoteOpenReadsTheBoardRemotelyAndLeavesItsPciNumberAlone) {
  ASSERT_TRUE(remote_.Open(0, false, BOARDTYPE_QVB7, kHost));
  for (const PeerQuery& query : peer_.Queries()) {
    EXPECT_NE(query.type, 6) << "a register write on the server's board";
  }
  // The server's own open wrote its PCI device number; nothing else did.
  std::size_t writes = 0;
  for (const LoggedRequest& entry : Log(key_)) {
    if (entry.bytes.size() >= 28 && entry.bytes[20] == 2) {
      std::uint32_t reg = 0;
      std::memcpy(&reg, entry.bytes.data() + 24, 4);
      if (reg == kVRegPciDeviceNumber) ++writes;
    }
  }
  EXPECT_EQ(writes, 1u);
}

TEST_F(RemoteBoardTest, ASecondOpenToTheSameHostKeepsTheConnection) {
  ASSERT_TRUE(remote_.Open(0, false, BOARDTYPE_QVB7, kHost));
  ASSERT_TRUE(remote_.Close());
  EXPECT_FALSE(remote_.IsRemote());
  EXPECT_EQ(peer_.Closes(), 1);
  // A refused open keeps the connection, and the next open to the same host uses it.
  machine().Configure("boards=0");
  EXPECT_FALSE(remote_.Open(0, false, BOARDTYPE_QVB7, kHost));
  key_ = machine().AddBoard(Spec(BOARDTYPE_QVB7));
  ASSERT_TRUE(remote_.Open(0, false, BOARDTYPE_QVB7, kHost));
  EXPECT_EQ(peer_.Connects(), 2);
  EXPECT_EQ(peer_.Closes(), 1);
}

TEST_F(RemoteBoardTest, CloseWithoutAConnectionIsFalseAndLeavesTheObjectClosed) {
  EXPECT_FALSE(remote_.CloseRemote());
  EXPECT_FALSE(remote_.IsRemote());
  // A connection the server lost: every operation fails, and Close answers false.
  ASSERT_TRUE(remote_.Open(0, false, BOARDTYPE_QVB7, kHost));
  peer_.AddFault({PeerFaultKind::kClose});
  std::uint32_t value = 0xFEEDu;
  EXPECT_FALSE(remote_.ReadRegister(50, &value, 0xFFFFFFFFu, 0));
  EXPECT_FALSE(remote_.ReadRegister(50, &value, 0xFFFFFFFFu, 0));
  EXPECT_EQ(value, 0xFEEDu);
  EXPECT_EQ(plat::sim::OpenMemorySocketCount(), 0u);
  EXPECT_FALSE(remote_.Close());
  EXPECT_FALSE(remote_.IsRemote());
}

TEST_F(RemoteBoardTest, ARefusedRemoteOpenShowsItsMessage) {
  machine().Configure("boards=0");
  EXPECT_FALSE(remote_.Open(0, true, BOARDTYPE_QVB7, kHost));
  EXPECT_EQ(MessageBoxTexts(), std::vector<std::string>{"Failed to open board on remote host."});
  EXPECT_FALSE(remote_.IsRemote());
}

TEST_F(RemoteBoardTest, FrameRingCommandsAnswerAsOnALocalBoardOfTheSameKind) {
  // Board 0 serves the remote object, board 1 (the same kind) the local one; each ring is
  // set up locally, since an init does not travel.
  machine().AddBoard(Spec(BOARDTYPE_QVB7));
  ASSERT_TRUE(remote_.Open(0, true, BOARDTYPE_QVB7, kHost));
  ASSERT_TRUE(local_.Open(1, true, BOARDTYPE_QVB7, nullptr));
  QVB7FrameRingRequest init{};
  init.channelSpec = kQVB7ChannelSpecCapture1;
  init.value1 = 2;
  init.value2 = 7;
  init.value4 = 1;
  ASSERT_TRUE(board_.driver.FrameRing(init));
  ASSERT_TRUE(local_.FrameRing(init));

  struct Step {
    std::uint32_t command;
    bool pause;
  };
  const Step steps[] = {{kQVB7FrameRingStatus, false}, {kQVB7FrameRingStart, false}, {kQVB7FrameRingStatus, false},
                        {kQVB7FrameRingPause, true},   {kQVB7FrameRingStatus, false}, {kQVB7FrameRingPause, false},
                        {kQVB7FrameRingFlush, false},  {kQVB7FrameRingAbort, false},  {kQVB7FrameRingStatus, false},
                        {kQVB7FrameRingStop, false},   {kQVB7FrameRingStatus, false}};
  std::vector<std::uint32_t> states;
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "command " << step.command << " pause " << step.pause);
    plat::clock::AdvanceMilliseconds(100);
    QVB7FrameRingStatus remote_status;
    QVB7FrameRingStatus local_status;
    std::memset(&remote_status, 0, sizeof remote_status);
    std::memset(&local_status, 0, sizeof local_status);
    QVB7FrameRingRequest request{};
    request.command = step.command;
    request.channelSpec = kQVB7ChannelSpecCapture1;
    request.options[0] = step.pause;
    request.pointer1 = &remote_status;
    const bool remote_result = remote_.FrameRing(request);
    request.pointer1 = &local_status;
    EXPECT_TRUE(remote_result);
    EXPECT_EQ(remote_result, local_.FrameRing(request));
    // Word 20 and byte 71 do not travel.
    local_status.reserved20 = 0;
    local_status.reserved71 = 0;
    EXPECT_EQ(std::memcmp(&remote_status, &local_status, sizeof local_status), 0);
    if (step.command == kQVB7FrameRingStatus) states.push_back(remote_status.state);
  }
  // Each status saw its own state of the ring, as the local one did.
  EXPECT_EQ(states.size(), 5u);
  EXPECT_NE(states[1], states[0]);
  EXPECT_TRUE(MessageBoxTexts().empty());

  // What the protocol does not carry fails without an exchange, with the message.
  const std::size_t before = peer_.QueryCount();
  std::uint8_t record[512] = {};
  for (std::uint32_t command : {0u, 5u, 7u, 8u, 10u, 11u, 12u, 13u, 14u, 15u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(command);
    plat::ui_journal::Reset();
    QVB7FrameRingRequest request{};
    request.command = command;
    request.channelSpec = kQVB7ChannelSpecCapture1;
    request.value4 = 1;
    request.pointer1 = record;
    request.pointer2 = record + 256;
    EXPECT_FALSE(remote_.FrameRing(request));
    EXPECT_EQ(MessageBoxTexts(), std::vector<std::string>{"QVB7FrameRingRemote failed"});
  }
  EXPECT_EQ(peer_.QueryCount(), before);
}

TEST_F(RemoteBoardTest, ACardTriesItsBoardTypesOnTheServerOverOneConnection) {
  // The server has no board of type 8: that open is refused, and type 256 opens on the same
  // connection.
  CQVB7Card card(0, false, BOARDTYPE_OEM4Q | BOARDTYPE_QVB7, kHost);
  ASSERT_TRUE(card.IsOpen());
  EXPECT_TRUE(card.IsRemote());
  EXPECT_EQ(peer_.Connects(), 1);
  std::vector<std::uint32_t> opened_types;
  for (const PeerQuery& query : peer_.Queries()) {
    if (query.type == 2) opened_types.push_back(query.Word(4));
  }
  EXPECT_EQ(opened_types, (std::vector<std::uint32_t>{BOARDTYPE_OEM4Q, BOARDTYPE_QVB7}));
  ASSERT_TRUE(local_.Open(0, false, BOARDTYPE_QVB7, nullptr));
  EXPECT_EQ(card.GetOpenBoardID(), local_.GetOpenBoardID());
  EXPECT_EQ(card.GetActiveFrameBufferSize(), local_.GetActiveFrameBufferSize());
  EXPECT_EQ(card.GetActiveFrameBufferCount(), local_.GetActiveFrameBufferCount());
}

}  // namespace
