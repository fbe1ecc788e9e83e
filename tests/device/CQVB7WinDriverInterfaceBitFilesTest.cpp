// Bit files of a local board: the loaded bit file's description from the flash or from the
// driver, and the switch that keeps the card's register settings.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "device/BoardCapabilities.h"
#include "platform/sim/driver/bitfile.h"
#include "tests/device/BitFileHeaderBuilder.h"
#include "tests/device/CardFixture.h"

namespace {

// Gives a record whose bytes are all 0xCC, so a test can tell a field the card wrote from one it
// left alone: an unwritten 32-bit field reads 0xCCCCCCCC, and an untouched record compares equal
// to a fresh one.
QVB7BitFileInfo Filled() {
  QVB7BitFileInfo info;
  std::memset(&info, 0xCC, sizeof info);
  return info;
}

// Stops at the first zero byte or at the end of the field, whichever comes first, since a
// fixed-width field that is full has no terminator.
std::string Text(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// Stands outside the fixture because the captureless lambdas of the spoil table below get just the
// machine and the key. The 256 bytes are the 64 words the flash read fetches.
void SetFlashHeader(plat::sim::Machine& machine, BoardKey key, const Header& header) {
  std::uint8_t bytes[256];
  header.Into(bytes);
  machine.EditBoard(key, [&](plat::sim::Board& board) { board.bit_files().SetFlashHeader(bytes); });
}

class BitFilesTest : public CardOpsTest {
 protected:
  void SetFlash(const Header& header) { SetFlashHeader(machine(), key_, header); }
};

TEST_F(BitFilesTest, AFlashBoardDescribesItsBitFileFromTheFlashAndTheTable) {
  CQVB7Card& card = OpenCard(8, 0x10266401);
  ASSERT_TRUE(BoardHasBitFileInfoInFlash(0x10266401));
  // The second Bitstream argument matters: the headers meant to be read pass 17, while the damaged
  // one in the next test passes 5.
  SetFlash(Header().Fields("6slx45tfgg484").Bitstream(0x0022F3A8, 17));
  QVB7BitFileInfo info = Filled();
  ASSERT_TRUE(card.DriverGetBitFileInformation(&info, 0));
  // The type comes from the table, looked up by board id, so it does not depend on what the header
  // holds.
  EXPECT_EQ(info.bitFileType, 34u);
  EXPECT_EQ(info.recordSize, 1028u);
  EXPECT_EQ(info.leadingWord0, 0u);
  EXPECT_EQ(info.leadingWord1, 0u);
  EXPECT_EQ(info.fpgaSelector, 0u);
  EXPECT_EQ(info.bitstreamLength, 0x0022F3A8u);
  EXPECT_EQ(Text(info.designName, 20), "qvb7_top.ncd");
  EXPECT_EQ(Text(info.partName, 16), "6slx45tfgg484");
  EXPECT_EQ(info.reserved92[0], 0xCC) << "fields no source fills keep the caller's content";
  // No request 17 means the driver was not asked for a description; the flash is reached through
  // plain register requests.
  EXPECT_EQ(CountId(17), 0u);
  // The flash is read word by word: address, read command, status until not busy, data.
  const std::vector<LoggedRequest> log = Requests();
  ASSERT_GE(log.size(), 6u);
  // Register 59 takes the flash address, 58 takes the command when written and gives the status
  // when read, and 61 delivers the data.
  EXPECT_TRUE(log[0].IsSet() && log[0].reg == 59 && log[0].value == 0);
  EXPECT_TRUE(log[1].IsSet() && log[1].reg == 58 && log[1].value == 11);
  EXPECT_TRUE(log[2].IsGet() && log[2].reg == 58);
  EXPECT_EQ(Writes(59).size(), 64u);
  // Addresses count bytes and advance by 4, so the last of the 64 words lies at 63 * 4 = 252.
  EXPECT_EQ(Writes(59).back().value, 252u);
  EXPECT_EQ(Reads(61).size(), 64u);
  for (const LoggedRequest& r : log) EXPECT_EQ(r.mask, 0xFFFFFFFFu);
}

// Each case meets the same fault twice: the bare header read must fail and leave the record alone,
// while the full call must still succeed with what the table knows.
TEST_F(BitFilesTest, AMissingOrUnreadableHeaderStillGivesTheTablesType) {
  struct Case {
    const char* what;
    std::function<void(plat::sim::Machine&, BoardKey)> spoil;
  };
  const Case kCases[] = {
      {"erased flash", [](plat::sim::Machine& m, BoardKey k) { SetFlashHeader(m, k, Header().Byte(0, 0xFF)); }},
      {"damaged sync pattern",
       [](plat::sim::Machine& m, BoardKey k) { SetFlashHeader(m, k, Header().Fields("6slx45").Bitstream(1, 5)); }},
      {"status read fails", [](plat::sim::Machine& m, BoardKey k) { m.FailRegisterRead(k, 58, 1); }},
      {"data read fails", [](plat::sim::Machine& m, BoardKey k) { m.FailRegisterRead(k, 61, 1); }},
      {"address write fails", [](plat::sim::Machine& m, BoardKey k) { m.FailRegisterWrite(k, 59, 1); }},
      {"busy for ever",
       [](plat::sim::Machine& m, BoardKey k) {
         m.EditBoard(k, [](plat::sim::Board& board) { board.bit_files().SetFlashStuck(true); });
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each round starts from a machine without boards, so the flash content of one case cannot
    // leak into the next.
    machine().Configure("boards=0");
    CQVB7Card& card = OpenCard(8, 0x10244800);
    // A good header goes in first, so the register-fault and busy cases fail through their fault
    // and not for want of a header. The first two cases overwrite it.
    SetFlash(Header().Fields("6slx45").Bitstream(7, 17));
    c.spoil(machine(), key_);
    QVB7BitFileInfo header = Filled();
    EXPECT_FALSE(card.ReadBitFileHeaderFromFlash(&header));
    const QVB7BitFileInfo untouched = Filled();
    // Comparing the whole record shows that a read which fails part way leaves no half-filled
    // fields behind.
    EXPECT_EQ(std::memcmp(&header, &untouched, sizeof header), 0);
    // Clearing and spoiling anew makes the second call meet the same fault, whatever the first
    // call used up.
    machine().ClearFaults();
    c.spoil(machine(), key_);
    QVB7BitFileInfo info = Filled();
    ASSERT_TRUE(card.DriverGetBitFileInformation(&info, 0));
    EXPECT_EQ(info.bitFileType, 22u);
    EXPECT_EQ(info.recordSize, 1028u);
    // The header's text fields keep the caller's bytes, as type and record size are filled without
    // the flash.
    EXPECT_EQ(std::string(info.designName, 4), "\xCC\xCC\xCC\xCC");
  }
}

TEST_F(BitFilesTest, AStuckFlashIsGivenUpAfterItsPollBound) {
  CQVB7Card& card = OpenCard(8, 0x10244800);
  machine().EditBoard(key_, [](plat::sim::Board& board) { board.bit_files().SetFlashStuck(true); });
  QVB7BitFileInfo info = Filled();
  EXPECT_FALSE(card.ReadBitFileHeaderFromFlash(&info));
  // All 10000 status reads belong to the first word: the reader gives up there, fetches no data
  // and does not go on to the next address.
  EXPECT_EQ(Reads(58).size(), 10000u);
  EXPECT_TRUE(Reads(61).empty());
}

TEST_F(BitFilesTest, OtherBoardsAskTheDriver) {
  CQVB7Card& card = OpenCard(8, 0x10196500, true);
  ASSERT_FALSE(BoardHasBitFileInfoInFlash(0x10196500));
  // Setting the type in the simulated board shows that the answer below follows the loaded bit
  // file.
  machine().EditBoard(key_, [](plat::sim::Board& board) { board.bit_files().set_loaded_type(11); });
  QVB7BitFileInfo info = Filled();
  ASSERT_TRUE(card.DriverGetBitFileInformation(&info, 0));
  EXPECT_EQ(CountId(17), 1u);
  EXPECT_EQ(info.bitFileType, 11u);
  EXPECT_EQ(info.recordSize, 1028u);
  // The simulator's description (platform/sim/driver/bitfile.h), passed on whole.
  const plat::sim::BitFileDescription sim;
  EXPECT_EQ(info.leadingWord0, sim.driver_word0);
  EXPECT_EQ(info.leadingWord1, sim.driver_word1);
  EXPECT_EQ(info.bitstreamLength, sim.length);
  EXPECT_EQ(Text(info.designName, 20), sim.design);
  EXPECT_EQ(Text(info.date, 16), sim.date);
  // Here the reserved bytes turn from 0xCC to 0, unlike on the flash path: the driver's record
  // replaces the caller's as a whole.
  EXPECT_EQ(info.reserved92[0], 0);
  EXPECT_TRUE(MessageBoxTexts().empty());

  // A refused request must fail the call, leave the caller's type at its fill value and show one
  // message. The successful call before it showed none.
  machine().RefuseRequests(17);
  QVB7BitFileInfo refused = Filled();
  EXPECT_FALSE(card.DriverGetBitFileInformation(&refused, 0));
  EXPECT_EQ(refused.bitFileType, 0xCCCCCCCCu);
  EXPECT_EQ(MessageBoxTexts(), std::vector<std::string>{"DriverGetBitFileInformation failed"});
}

TEST_F(BitFilesTest, ALocalBoardHasNoBuildInformation) {
  CQVB7Card& card = OpenCard();
  QVB7BuildInfo info{};
  EXPECT_FALSE(card.DriverGetBuildInformation(&info));
  // The refusal is decided before the driver is reached.
  EXPECT_TRUE(Requests().empty());
}

// 0x10244800 saves and restores 151 registers around a switch; the load owns 17, 48, 51 to 63
// and 70 to 125, so 80 are written back.
TEST_F(BitFilesTest, ASwitchRestoresTheRegistersTheLoadDoesNotOwn) {
  CQVB7Card& card = OpenCard(8, 0x10244800);
  ASSERT_EQ(BoardRegisterCount(0x10244800), 151u);
  // These registers get no pattern, so their restored values are not compared further down.
  const std::set<std::uint32_t> read_only = {18, 21, 22, 50, 54, 55};
  // The low bits carry the register number, so a value restored to the wrong register is noticed.
  // Running to 159 passes the 151 saved ones and exposes a loop that goes too far.
  for (std::uint32_t n = 0; n < 160; ++n) {
    if (!read_only.count(n)) SetReg(n, 0x5A000000u | n);
  }
  machine().ClearLogs();
  EXPECT_TRUE(card.SwitchBitfile(0x10244800, 23));

  EXPECT_EQ(Reads(0).size(), 1u);
  std::size_t reads = 0;
  // Id 0 marks register requests; the interrupt requests in the same log use id 3 and must not be
  // counted.
  for (const LoggedRequest& r : Requests()) reads += r.id == 0 && r.IsGet() ? 1 : 0;
  EXPECT_EQ(reads, 151u);
  // Writing the bit file number to register 10050 is what starts the load, and it must happen
  // once.
  ASSERT_EQ(Writes(10050).size(), 1u);
  EXPECT_EQ(Writes(10050)[0].value, 23u);

  std::vector<std::uint32_t> restored;
  bool after_load = false;
  for (const LoggedRequest& r : Requests()) {
    if (r.id != 0 || !r.IsSet()) continue;
    if (r.reg == 10050) {
      after_load = true;
      continue;
    }
    // A write-back ahead of the load would be wasted, because the load may change registers
    // afterwards.
    EXPECT_TRUE(after_load) << "register " << r.reg << " written before the load";
    EXPECT_EQ(r.value, read_only.count(r.reg) ? r.value : 0x5A000000u | r.reg) << r.reg;
    restored.push_back(r.reg);
  }
  std::vector<std::uint32_t> expected;
  for (std::uint32_t n = 0; n < 151; ++n) {
    // Two single registers, 13 from 51 to 63 and 56 from 70 to 125 make 71 owned by the load, and
    // 151 - 71 = 80.
    if (!(n == 17 || n == 48 || (n >= 51 && n <= 63) || (n >= 70 && n <= 125))) expected.push_back(n);
  }
  EXPECT_EQ(expected.size(), 80u);
  // Comparing the lists in order also pins ascending write-back without duplicates.
  EXPECT_EQ(restored, expected);
  // The load's own registers keep the load's values; the registers beyond the saved ones
  // were never touched.
  for (std::uint32_t n : {17u, 48u, 51u, 63u, 70u, 125u}) EXPECT_EQ(Reg(n), plat::sim::LoadedRegisterValue(23, n)) << n;
  for (std::uint32_t n : {0u, 47u, 49u, 64u, 69u, 126u, 150u}) EXPECT_EQ(Reg(n), 0x5A000000u | n) << n;
  EXPECT_EQ(Reg(151), 0x5A000000u | 151);
}

TEST_F(BitFilesTest, ASwitchWritesBackOnlyTheRegistersItCouldRead) {
  CQVB7Card& card = OpenCard(8, 0x10244800);
  SetReg(5, 0x1234);
  // Both registers would normally be written back: 5 lies below the owned ranges and 130 above
  // them.
  machine().FailRegisterRead(key_, 5, 1);
  machine().FailRegisterRead(key_, 130, 1);
  EXPECT_TRUE(card.SwitchBitfile(0x10244800, 23));
  EXPECT_TRUE(Writes(5).empty());
  EXPECT_TRUE(Writes(130).empty());
  // Register 4 is still restored, so one unreadable register does not stop the loop.
  EXPECT_EQ(Writes(4).size(), 1u);
  EXPECT_EQ(Reg(5), 0x1234u);  // the load does not own it: it keeps its value
}

TEST_F(BitFilesTest, ASwitchAnswersTheLoadsResultAndBitFile0DoesNothing) {
  CQVB7Card& card = OpenCard(8, 0x10244800);
  // Bit file 0 counts as success without saving, loading or restoring anything.
  EXPECT_TRUE(card.SwitchBitfile(0x10244800, 0));
  EXPECT_TRUE(Requests().empty());
  machine().FailRegisterWrite(key_, 10050, 1);
  EXPECT_FALSE(card.SwitchBitfile(0x10244800, 23));
  EXPECT_EQ(Writes(4).size(), 1u) << "the registers are restored all the same";
  // A board that saves no registers (an older board) still loads.
  machine().ClearLogs();
  // The board id passed in decides how many registers are saved, not the one the card was opened
  // with, which is still 0x10244800. The single write counted below is therefore the load.
  EXPECT_TRUE(card.SwitchBitfile(0x10182800, 2));
  EXPECT_EQ(AllWrites().size(), 1u);
}

TEST_F(BitFilesTest, ASwitchEnablesAgainTheInterruptsThisCardHadEnabled) {
  CQVB7Card& card = OpenCard(8, 0x10244800);
  // Type 7 is switched on and off again, so the card should remember 0, 15 and 28.
  for (std::uint32_t type : {0u, 15u, 28u, 7u}) ASSERT_TRUE(card.ConfigureInterrupt(true, type));
  ASSERT_TRUE(card.ConfigureInterrupt(false, 7));
  // Another program enabled type 3: the switch disables it, and this card does not bring it back.
  machine().EditBoard(key_, [](plat::sim::Board& board) { board.interrupts().Enable(3, true); });
  machine().ClearLogs();
  ASSERT_TRUE(card.SwitchBitfile(0x10244800, 23));
  std::vector<std::pair<bool, std::uint32_t>> interrupt_requests;  // (enable, type)
  for (const LoggedRequest& r : Requests()) {
    // Enabling travels as a get and disabling as a set under the same id 3; the type is read from
    // byte 28 of the record.
    if (r.id == 3) interrupt_requests.emplace_back(r.IsGet(), r.bytes.at(28));
  }
  std::vector<std::pair<bool, std::uint32_t>> expected;
  // All 29 types from 0 to 28 are disabled whether enabled or not, and then the remembered ones
  // are enabled. The order of requests is part of the check.
  for (std::uint32_t type = 0; type <= 28; ++type) expected.emplace_back(false, type);
  for (std::uint32_t type : {0u, 15u, 28u}) expected.emplace_back(true, type);
  EXPECT_EQ(interrupt_requests, expected);
  machine().EditBoard(key_, [](plat::sim::Board& board) {
    // Looking at all 32 types also covers 29 to 31, which the switch does not address, and type 3,
    // which must stay off.
    for (std::uint32_t type = 0; type < 32; ++type) {
      EXPECT_EQ(board.interrupts().IsEnabled(type), type == 0 || type == 15 || type == 28) << type;
    }
  });
}

}  // namespace
