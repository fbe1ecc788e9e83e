// The simulated bit files and configuration flash: the description request (Id 17), loads
// through virtual register 10050, and the flash's read command, busy bit and data register.
#include "tests/platform/sim/driver/fixture.h"

#include <cstring>
#include <string>

namespace {

// The description request: head, then the 1028-byte record at 24 (record size at +8,
// length +12, date +16, time +32, design name +48, type +68, part name +72, selector +88),
// then 4 bytes.
Record DescriptionRequest() { return Head(1056, kType8Guid, 17, 1); }

// Reads a fixed-size text field up to its first zero; a field filled to the last byte has none and
// is returned whole.
std::string Text(const Record& r, std::size_t at, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(r.data() + at), size);
  return text.substr(0, text.find('\0'));
}

TEST_F(SimDriverTest, DescriptionRequestAnswersTheLoadedBitFile) {
  machine().EditBoard({8, 0}, [](plat::sim::Board& board) {
    board.bit_files().set_loaded_type(22);
    board.bit_files().description().design = "a design name of twenty+";  // cut at 20
  });
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  Record r = DescriptionRequest();
  plat::DWORD returned = 0;
  ASSERT_TRUE(Send(h, kKsCode, r, &returned));
  EXPECT_EQ(returned, 1056u);
  EXPECT_EQ(Get32(r, 16), 17u);  // the head comes back as it went
  EXPECT_EQ(Get32(r, 24 + 8), 1028u);
  EXPECT_EQ(Get32(r, 24 + 68), 22u);
  EXPECT_EQ(Get32(r, 24 + 88), 0u);
  // The name has 24 characters and its field 20 bytes, from 48 up to the type at 68. The cut name
  // fills the field and leaves no room for a terminator.
  EXPECT_EQ(Text(r, 24 + 48, 20), "a design name of twe");
  EXPECT_EQ(Text(r, 24 + 72, 16), "6slx45tfgg484");
  EXPECT_EQ(Text(r, 24 + 16, 16), "2026/01/15");
  for (std::size_t at = 24 + 92; at < r.size(); ++at) ASSERT_EQ(r[at], 0) << at;
  plat::CloseDeviceHandle(h);
}

TEST_F(SimDriverTest, DescriptionRequestWithBytesAfterItsHeadIsRefused) {
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  // The first byte after the head, the first byte of the type and the last byte of the request.
  // Each round starts from a fresh request, so exactly one byte is wrong.
  for (std::size_t at : {24u, 24u + 68u, 1055u}) {
    Record r = DescriptionRequest();
    r[at] = 1;
    EXPECT_FALSE(Send(h, kKsCode, r)) << at;
    EXPECT_EQ(plat::GetLastError(), 87u);
  }
  plat::CloseDeviceHandle(h);
}

TEST_F(SimDriverTest, LoadingABitFileChangesExactlyTheRegistersOfTheLoad) {
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  // A different value in each register shows afterwards which ones the load wrote and which it
  // left.
  for (std::uint32_t n = 0; n < 200; ++n) machine().SetRegister({8, 0}, n, 0x1000 + n);
  machine().SetRegister({8, 0}, 50, 0x10244800);
  // Read after the fill, so that the comparison below shows the effect of the load alone.
  const std::uint32_t board_value = *machine().Register({8, 0}, 54);
  // Writing a type number to 10050 is the load itself; reading 10050 answers the type now loaded.
  ASSERT_TRUE(WriteRegister(h, kType8Guid, kKsCode, 10050, 23));
  for (std::uint32_t n = 0; n < 200; ++n) {
    const bool loaded = n == 17 || n == 48 || (n >= 51 && n <= 63 && n != 54 && n != 55) || (n >= 70 && n <= 125);
    // A loaded register shows the type and its own number: for type 23, register 17 holds
    // 0xB1717011.
    const std::uint32_t expected = loaded ? 0xB1700000u | (23u << 12) | n : 0x1000 + n;
    if (n == 50 || n == 54 || n == 55) continue;
    EXPECT_EQ(machine().Register({8, 0}, n), expected) << n;
  }
  EXPECT_EQ(machine().Register({8, 0}, 50), 0x10244800u);
  EXPECT_EQ(machine().Register({8, 0}, 54), board_value);
  std::uint32_t loaded = 0;
  ASSERT_TRUE(ReadRegister(h, kType8Guid, kKsCode, 10050, &loaded));
  EXPECT_EQ(loaded, 23u);
  Record r = DescriptionRequest();
  ASSERT_TRUE(Send(h, kKsCode, r));
  EXPECT_EQ(Get32(r, 24 + 68), 23u);
  plat::CloseDeviceHandle(h);
}

class FlashTest : public SimBoardTest {
 protected:
  // The read command at `address`; the number of reads of 58 that showed busy (up to `limit`).
  int Command(std::uint32_t address, int limit = 100) {
    // The address goes first, because writing 11 to 58 starts the read.
    EXPECT_TRUE(WriteRegister(h_, kType8Guid, kKsCode, 59, address));
    EXPECT_TRUE(WriteRegister(h_, kType8Guid, kKsCode, 58, 11));
    int busy = 0;
    // Ends at the first read without the busy bit 0x100. A result equal to limit means that the
    // flash never became ready.
    for (; busy < limit; ++busy) {
      std::uint32_t status = 0;
      EXPECT_TRUE(ReadRegister(h_, kType8Guid, kKsCode, 58, &status));
      if ((status & 0x100) == 0) break;
    }
    return busy;
  }
  std::uint32_t Data() {
    std::uint32_t v = 0;
    EXPECT_TRUE(ReadRegister(h_, kType8Guid, kKsCode, 61, &v));
    return v;
  }
};

TEST_F(FlashTest, ReadCommandGivesTheWordAtTheAddressLowByteFirstAfterABriefBusy) {
  std::uint8_t header[256];
  // Gives neighbouring bytes different values, so a wrong order or offset shows: the word at 0 is
  // 0x59585B5A.
  for (int i = 0; i < 256; ++i) header[i] = static_cast<std::uint8_t>(i ^ 0x5A);
  machine().EditBoard({8, 0}, [&](plat::sim::Board& board) { board.bit_files().SetFlashHeader(header); });
  // 13 is not aligned, and 252 is the last address with all four bytes inside the header.
  for (std::uint32_t address : {0u, 4u, 13u, 252u}) {
    SCOPED_TRACE(address);
    // At least one read has to show busy, otherwise code that forgets to wait would pass.
    EXPECT_GT(Command(address), 0);
    const std::uint32_t expected = static_cast<std::uint32_t>(header[address]) |
                                   (static_cast<std::uint32_t>(header[address + 1]) << 8) |
                                   (static_cast<std::uint32_t>(header[address + 2]) << 16) |
                                   (static_cast<std::uint32_t>(header[address + 3]) << 24);
    EXPECT_EQ(Data(), expected);
  }
  Command(254);  // half inside: the bytes beyond the header read erased
  // Bytes 254 and 255 hold 0xA4 and 0xA5, so the word is 0xFFFFA5A4.
  EXPECT_EQ(Data(), 0xFFFF0000u | (header[255] << 8) | header[254]);
  Command(0x10000);
  EXPECT_EQ(Data(), 0xFFFFFFFFu);
}

TEST_F(FlashTest, AnUnsetFlashIsErasedAndAStuckOneStaysBusy) {
  Command(0);
  EXPECT_EQ(Data(), 0xFFFFFFFFu);
  machine().EditBoard({8, 0}, [](plat::sim::Board& board) { board.bit_files().SetFlashStuck(true); });
  // Every one of the 10000 reads shows busy, so the count reaches the limit.
  EXPECT_EQ(Command(8, 10000), 10000);
}

TEST_F(FlashTest, OtherCommandsStartNothing) {
  std::uint8_t header[4] = {1, 2, 3, 4};
  machine().EditBoard({8, 0}, [&](plat::sim::Board& board) { board.bit_files().SetFlashHeader(header); });
  ASSERT_TRUE(WriteRegister(h_, kType8Guid, kKsCode, 61, 0x77));
  ASSERT_TRUE(WriteRegister(h_, kType8Guid, kKsCode, 58, 12));
  std::uint32_t status = 0;
  ASSERT_TRUE(ReadRegister(h_, kType8Guid, kKsCode, 58, &status));
  // 58 merely keeps the 12, with no busy bit, and the data register still holds 0x77 instead of
  // bytes from the header.
  EXPECT_EQ(status, 12u);
  EXPECT_EQ(Data(), 0x77u);
}

}  // namespace
