// The simulated inputs: the signal on each input as the receivers' registers show it
// (22 input status, 232 3G status, 10273 the input's format, 29 bit 17 timecode present).
#include "device/QVB7VideoFormatTable.h"
#include "platform/sim/driver/input.h"
#include "tests/platform/sim/driver/fixture.h"

namespace {

using plat::sim::InputSignal;
using plat::sim::Level3G;

// Each row sets both inputs in one go and names what the receivers must then show. A default-made
// InputSignal, written {}, is an input without signal, and its fields read as zero in all the
// registers below.
struct InputCase {
  const char* what;
  InputSignal input1;
  InputSignal input2;
  // Bit 3 of each rate and raster code sits apart from its low three bits. In 0xA0001600, bits
  // 8-10 hold 6 and bit 29 adds 8, giving rate 14; bits 12-14 hold 1 and bit 31 adds 8, giving
  // raster 9.
  std::uint32_t status;     // register 22
  // For input 1, bit 0 says 3G and bit 1 says level B, so level A reads 1 and level B reads 3.
  // Input 2's 3G bit is bit 8, hence 0x100.
  std::uint32_t status_3g;  // register 232
  // This follows input 1 alone: rows with a signal only on input 2 expect 0.
  std::uint32_t format;     // virtual register 10273
  bool timecode;            // register 29 bit 17
};

// Register 22 by its fields: input 1 rate bits 0-2 (bit 3 at 28), raster code bits 4-6 (bit 3
// at 30), progressive bit 7; input 2 rate 8-10 (29), raster 12-14 (31), progressive 15.
const InputCase kInputs[] = {
    {"no signal", {}, {}, 0, 0, 0, false},
    {"1080i 59.94: rate 4, raster 4, interlaced", {2}, {}, 0x00000044, 0, 2, true},
    {"1080p 50 level A: rate 8 (bit 28), progressive, 3G", {23, Level3G::kA}, {}, 0x100000C0, 1, 23, true},
    {"1080p 60 level B: rate 3, looks interlaced, 3G level B", {20, Level3G::kB}, {}, 0x00000043, 3, 20, true},
    {"2K psf 24: rate 6, raster 8 (bit 30), interlaced", {16}, {}, 0x40000006, 0, 16, true},
    {"525i 59.94: rate 4, raster 1", {32}, {}, 0x00000014, 0, 32, true},
    {"without timecode", {2, Level3G::kNone, false}, {}, 0x00000044, 0, 2, false},
    {"720p 59.94 on input 2 only", {}, {4}, 0x0000B200, 0, 0, false},
    {"1556psf 14.98 on input 2: rate 14, raster 9", {}, {64}, 0xA0001600, 0, 0, false},
    {"3G on input 2", {2}, {24, Level3G::kA}, 0x0000C244, 0x100, 2, true},
    {"a quad format no receiver sees: only 10273 names it", {80}, {}, 0, 0, 80, false},
};

// All rows run on one board and one handle, so a row also proves that the bits of the row before
// it are gone. After 0x100000C0, for example, the next row expects 0x00000043 with bit 28 clear.
TEST_F(SimDriverTest, InputSignalsShowInTheReceiversRegisters) {
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  ASSERT_NE(h, plat::INVALID_HANDLE_VALUE);
  for (const InputCase& c : kInputs) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(machine().EditBoard({8, 0}, [&](plat::sim::Board& board) {
      board.SetInputSignal(0, c.input1);
      board.SetInputSignal(1, c.input2);
    }));
    // No row expects 0xBAD, so a read that succeeds without storing anything fails the first
    // comparison.
    std::uint32_t value = 0xBAD;
    ASSERT_TRUE(ReadRegister(h, kType8Guid, kKsCode, 22, &value));
    EXPECT_EQ(value, c.status);
    ASSERT_TRUE(ReadRegister(h, kType8Guid, kKsCode, 232, &value));
    EXPECT_EQ(value, c.status_3g);
    ASSERT_TRUE(ReadRegister(h, kType8Guid, kKsCode, 10273, &value));
    EXPECT_EQ(value, c.format);
    // Mask 0x20000 picks bit 17 and the shift brings it down to bit 0, so the answer is exactly 0
    // or 1.
    ASSERT_TRUE(ReadRegister(h, kType8Guid, kKsCode, 29, &value, 0x20000, 17));
    EXPECT_EQ(value, c.timecode ? 1u : 0u);
  }
  plat::CloseDeviceHandle(h);
}

TEST_F(SimDriverTest, WritesToTheTimecodeRegisterKeepTheReceiversBit) {
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  // 0xFF shifted by 24 fills the top byte under the mask, and the receivers' bit 17 adds
  // 0x00020000. The board's initial signal carries timecode, so that bit is set from the start.
  ASSERT_TRUE(WriteRegister(h, kType8Guid, kKsCode, 29, 0xFF, 0xFF000000, 24));
  EXPECT_EQ(machine().Register({8, 0}, 29), 0xFF020000u);
  // Even a write of the whole register clears only the host's bits; bit 17 stays.
  ASSERT_TRUE(WriteRegister(h, kType8Guid, kKsCode, 29, 0));
  EXPECT_EQ(machine().Register({8, 0}, 29), 0x00020000u);
  // A write of 29 changes nothing else the receivers show, even where a test set it by hand.
  ASSERT_TRUE(machine().SetRegister({8, 0}, 10273, 19));
  // If this write rebuilt the receivers' registers from the input signal, the 19 would be lost.
  ASSERT_TRUE(WriteRegister(h, kType8Guid, kKsCode, 29, 0x55, 0xFF000000, 24));
  EXPECT_EQ(machine().Register({8, 0}, 10273), 19u);
  // Without a signal there is no timecode. The next write asks for bit 17 itself and must not get
  // it: 0x00020001 is stored as 0x00000001.
  machine().EditBoard({8, 0}, [](plat::sim::Board& board) { board.SetInputSignal(0, {}); });
  ASSERT_TRUE(WriteRegister(h, kType8Guid, kKsCode, 29, 0x00020001));
  EXPECT_EQ(machine().Register({8, 0}, 29), 0x00000001u);
  plat::CloseDeviceHandle(h);
}

TEST_F(SimDriverTest, MachineTextNamesTheSignalsAndTheLevel) {
  struct TextCase {
    const char* text;
    std::uint32_t status;
    std::uint32_t status_3g;
    std::uint32_t format;
  };
  // The suffix "a" alone gives level A, but an explicit level wins even when it comes before the
  // signal. A level can also be put on a signal that is not 3G by itself, as with 625i50.
  const TextCase cases[] = {
      {"signal=1080p59.94a", 0x000000C2, 1, 24},
      {"level=none,signal=1080p59.94a", 0x000000C2, 0, 24},
      {"signal=625i50,level=B", 0x00000025, 3, 33},
      {"signal=none,signal2=720p60", 0x0000B100, 0, 0},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(machine().Configure(c.text));
    EXPECT_EQ(machine().Register({8, 0}, 22), c.status);
    EXPECT_EQ(machine().Register({8, 0}, 232), c.status_3g);
    EXPECT_EQ(machine().Register({8, 0}, 10273), c.format);
  }
  std::string error;
  EXPECT_FALSE(machine().Configure("signal=1080p61", &error));
  EXPECT_FALSE(machine().Configure("level=C", &error));
}

// format=NAME programs register 0 (and 10260) as the card's own format table describes the
// format the input shows, so the board runs what it receives.
TEST_F(SimDriverTest, MachineTextFormatProgramsTheBoardAsItsInput) {
  int named = 0;
  for (const QVB7VideoFormatRow& row : QVB7VideoFormatTable) {
    const plat::sim::WireFormat* wire = plat::sim::FindWireFormat(static_cast<std::uint32_t>(row.format));
    // A row without a wire format has no name to write into the machine text, so it cannot be
    // tried here.
    if (wire == nullptr) continue;
    SCOPED_TRACE(wire->name);
    ++named;
    ASSERT_TRUE(machine().Configure(std::string("format=") + wire->name));
    const std::uint32_t global = machine().Register({8, 0}, 0).value_or(0);
    // The stored geometry of the four-frame geometries is that of one frame.
    const std::uint32_t geometry = row.geometry == 16 ? 0 : row.geometry == 17 ? 10 : row.geometry;
    const std::uint32_t rate = static_cast<std::uint32_t>(row.rate);
    EXPECT_EQ(global & 7u, rate & 7u);
    // The rate is split: a rate of 9 puts 1 in bits 0-2 and its bit 3 in bit 22.
    EXPECT_EQ((global >> 22) & 1u, (rate >> 3) & 1u);
    EXPECT_EQ((global >> 3) & 0xFu, geometry);
    EXPECT_EQ((global >> 7) & 7u, static_cast<std::uint32_t>(row.standard));
    EXPECT_EQ((global >> 15) & 1u, row.smpte372);
    EXPECT_EQ(machine().Register({8, 0}, 10260), row.progressive);
    EXPECT_EQ(machine().Register({8, 0}, 10273), static_cast<std::uint32_t>(row.format));
  }
  // The loop skips rows silently, so without this count a failing name lookup would let the test
  // pass with nothing checked.
  EXPECT_GT(named, 40);
  std::string error;
  // "none" is a valid value for signal= but not for format=, since no format means nothing to
  // program.
  EXPECT_FALSE(machine().Configure("format=none", &error));
  EXPECT_FALSE(machine().Configure("format=1080p61", &error));
}

}  // namespace
