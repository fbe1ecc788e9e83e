// The card's video format, input formats, frame geometry, frame-buffer format and VANC state,
// as the simulated board's registers and the requests it received show them.
#include <gtest/gtest.h>

#include <string>

#include "device/BoardCapabilities.h"
#include "device/QVB7VideoFormatTable.h"
#include "platform/sim/driver/input.h"
#include "tests/device/CardFixture.h"

namespace {

// Drives a CQVB7Card opened on a simulated board, then judges it by the register contents, the
// logged requests and the message boxes. Tests seed registers with SetReg, make card calls, and
// read the outcome with Reg, Reads, Writes or Requests. Register 0 is the shared centre: it holds
// standard, geometry and rate, and bit 3 of register 267 marks the four-frame geometries. Seeding
// has to come before the call under test, and logs are cleared where an earlier call would
// otherwise be counted. Armed register faults show which failures a call reports and which it
// ignores.
constexpr std::uint32_t kFourFrameBoard = 0x10478300;

// Register 0 as stored for a geometry: the four-frame geometries 16 and 17 as 0 and 10.
std::uint32_t StoredGeometry(std::uint32_t geometry) { return geometry == 16 ? 0 : geometry == 17 ? 10 : geometry; }

// Each table row is written and read back on one card, so a row must also overwrite whatever the
// row before it left behind. The four-frame board is used because the table holds geometries 16
// and 17, which other boards refuse.
TEST_F(CardOpsTest, EveryDefinedFormatRoundTripsThroughTheRegisters) {
  CQVB7Card& card = OpenCard(8, kFourFrameBoard);
  int formats = 0;
  for (const QVB7VideoFormatRow& row : QVB7VideoFormatTable) {
    SCOPED_TRACE(row.name);
    // Zeroing the timing register first proves that this row's change wrote it; otherwise the
    // value left by the previous row would satisfy the check below.
    SetReg(14, 0);
    ASSERT_TRUE(card.SetVideoFormat(row.format));
    // These are the fields a format owns in register 0: rate in bits 0-2 with its high bit at 22,
    // geometry in bits 3-6, standard in bits 7-9 and the SMPTE 372 flag in bit 15. Rate 8, for
    // example, is stored as 0 in the low bits with bit 22 set. Bits outside the mask are not
    // compared.
    constexpr std::uint32_t kFields = 0x7 | 0x78 | 0x380 | 0x8000 | 0x400000;
    EXPECT_EQ(Reg(0) & kFields, GlobalControl(row.standard, StoredGeometry(row.geometry), row.rate, row.smpte372));
    EXPECT_EQ(Reg(10260), row.progressive);
    // Geometries 16 and 17 must set the quad enable and smaller ones must clear it. A stale bit
    // would turn a following geometry 0 into 16 on reading.
    EXPECT_EQ((Reg(267) >> 3) & 1, row.geometry >= 16 ? 1u : 0u);
    EXPECT_EQ(Reg(14), 0x08001000u);
    QVB7VideoFormat read = kQVB7FormatUnknown;
    EXPECT_TRUE(card.GetVideoFormat(&read));
    EXPECT_EQ(read, row.format);
    ++formats;
  }
  // Fixes the table's size, so a dropped row cannot pass unnoticed in the loop. Adding a format
  // means changing this count.
  EXPECT_EQ(formats, 72);
}

// The codes are gaps in the numbering plus one value below and one far above it. An empty request
// log shows that the lookup comes before any register access, so a refused code cannot leave the
// board half changed.
TEST_F(CardOpsTest, CodesWithoutARowAreRefusedBeforeAnyRequest) {
  CQVB7Card& card = OpenCard();
  for (int code : {0, 31, 38, 50, 63, 69, 79, 106, 109, 115, -1, 1000}) {
    EXPECT_FALSE(card.SetVideoFormat(static_cast<QVB7VideoFormat>(code))) << code;
    // The second argument keeps the timing offsets and the third skips unchanged fields; neither
    // may let an unknown code through.
    EXPECT_FALSE(card.SetVideoFormat(static_cast<QVB7VideoFormat>(code), true, true)) << code;
  }
  EXPECT_TRUE(Requests().empty());
}

// One format change on the default board (a type-8 MERVA 3G without a bit-file choice), the
// whole conversation: the current standard and rate are read, the board ID for the bit-file
// choice, then the format is written. The VANC state is not read: the channel set-up applies
// VANC itself.
TEST_F(CardOpsTest, OneFormatChangeOnTheDefaultBoardSendsTwentyRequests) {
  CQVB7Card& card = OpenCard();
  ASSERT_TRUE(card.SetVideoFormat(kQVB7Format1080p3000));
  // One expected request. A read has no value to compare, so the zeros in the read rows are
  // placeholders.
  struct Expected {
    bool write;
    std::uint32_t reg, mask, value;  // value checked on writes only
  };
  // Values are logged as field values before shifting: standard 4 under mask 0x380 appears as 4,
  // not 0x200. Order counts as well as content. The geometry step reads the current geometry and
  // both channels' formats before it writes, so a failed read there can still stop the write.
  const Expected kSequence[] = {
      {false, 10270, 0xFFFFFFFF, 0},                          // control mode
      {false, 0, 0x380, 0},         {false, 0, 0x7, 0},       {false, 0, 0x400000, 0},  // standard, rate
      {false, 50, 0xFFFFFFFF, 0},                             // board ID: no bit file to choose
      {true, 0, 0x380, 4},                                    // standard 1080p
      {false, 10270, 0xFFFFFFFF, 0},                          // the geometry: control mode,
      {false, 0, 0x78, 0},                                    // current geometry,
      {false, 1, 0x1E, 0},          {false, 1, 0x40, 0},      // the larger of the channels' formats
      {false, 5, 0x1E, 0},          {false, 5, 0x40, 0},      {false, 0, 0x78, 0},
      {true, 0, 0x78, 0},                                     // geometry 0
      {false, 1, 0x20000000, 0},                              // frame size not set by software
      {true, 0, 0x7, 3},            {true, 0, 0x400000, 0},   // rate 30
      {true, 0, 0x8000, 0},                                   // not dual link
      {true, 10260, 0xFFFFFFFF, 1},                           // progressive
      {true, 14, 0xFFFFFFFF, 0x08001000},                     // the board's output timing
  };
  const std::vector<LoggedRequest> log = Requests();
  // This must be an assertion that ends the test, because the loop below indexes kSequence by the
  // log's length and a longer log would run past the array.
  ASSERT_EQ(log.size(), std::size(kSequence));
  for (std::size_t i = 0; i < log.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log[i].id, 0u);
    EXPECT_EQ(log[i].IsSet(), kSequence[i].write);
    EXPECT_EQ(log[i].reg, kSequence[i].reg);
    EXPECT_EQ(log[i].mask, kSequence[i].mask);
    if (kSequence[i].write) {
      EXPECT_EQ(log[i].value, kSequence[i].value);
    }
  }
}

// The third argument drops the standard, geometry and rate writes only when all three already
// match. The dual-link flag, the progressive flag and the timing are written regardless, which
// gives the three writes counted here.
TEST_F(CardOpsTest, SkipIfSameWritesOnlyTheFlagsAndTheTimingWhenStandardGeometryAndRateMatch) {
  CQVB7Card& card = OpenCard();  // 1080i 59.94 in force
  ASSERT_TRUE(card.SetVideoFormat(kQVB7Format1080i5994, false, true));
  for (const LoggedRequest& w : AllWrites()) {
    const bool flag_or_timing = (w.reg == 0 && w.mask == 0x8000) || w.reg == 10260 || w.reg == 14;
    EXPECT_TRUE(flag_or_timing) << "register " << w.reg << " mask " << std::hex << w.mask;
  }
  EXPECT_EQ(AllWrites().size(), 3u);

  // The same standard and rate at another geometry (1080 with VANC): the geometry is set.
  SetReg(0, GlobalControl(0, 8, 4));
  // Drops the requests of the first call, whose write of the 0x8000 flag would otherwise be
  // included in the count of register 0 writes.
  machine().ClearLogs();
  ASSERT_TRUE(card.SetVideoFormat(kQVB7Format1080i5994, false, true));
  EXPECT_EQ(Writes(0).size(), 5u);  // standard, geometry, rate (two fields), SMPTE 372
  EXPECT_EQ(Reg(0) & 0x78, 0u);
}

TEST_F(CardOpsTest, TimingAfterAFormatChangeByBoard) {
  // Table B board whose offsets are subtracted, running 1080i 59.94 with offsets 10 and 2.
  CQVB7Card& card = OpenCard(4, 0x10182800);
  // The vertical value sits in the upper 16 bits and the horizontal in the lower. With offsets
  // subtracted, 1123 - 2 = 1121 and 1904 - 10 = 1894 are stored, from which the card can recover 2
  // and 10 by comparing with the defaults of the format in force.
  SetReg(14, ((1123u - 2) << 16) | (1904 - 10));
  // Control mode 1 keeps the offsets in force, now from 720p's defaults (1263, 745).
  SetReg(10270, 1);
  // The recovered offsets are applied to the new format's defaults: 745 - 2 = 743 and 1263 - 10 =
  // 1253. They must be worked out against the old format, since measuring 1894 against 1263 would
  // give a different offset.
  ASSERT_TRUE(card.SetVideoFormat(kQVB7Format720p5994));
  EXPECT_EQ(Reg(14), ((745u - 2) << 16) | (1263 - 10));
  // Asked to keep them: the same.
  SetReg(10270, 0);
  // With the control mode back at 0, the second argument alone has to preserve the offsets. This
  // also undoes the previous step exactly, showing that no error builds up over repeated changes.
  ASSERT_TRUE(card.SetVideoFormat(kQVB7Format1080i5994, true));
  EXPECT_EQ(Reg(14), ((1123u - 2) << 16) | (1904 - 10));
  // Otherwise these boards take the format's defaults.
  ASSERT_TRUE(card.SetVideoFormat(kQVB7Format720p5994));
  EXPECT_EQ(Reg(14), (745u << 16) | 1263);
}

TEST_F(CardOpsTest, KeptTimingWhoseRegisterCannotBeReadUsesOffsetZero) {
  CQVB7Card& card = OpenCard(4, 0x10182800);
  SetReg(14, ((1123u - 2) << 16) | (1904 - 10));
  // Two failures are armed because the horizontal and vertical offsets are read separately. With
  // both unknown the change still succeeds and stores 720p's plain defaults, although the caller
  // asked to keep the offsets.
  machine().FailRegisterRead(key_, 14, 2);  // both getters fail
  ASSERT_TRUE(card.SetVideoFormat(kQVB7Format720p5994, true));
  EXPECT_EQ(Reg(14), (745u << 16) | 1263);
}

// Failures are not all equal: losing a write to register 0 fails the call, while losing the
// progressive flag in register 10260 does not. A true result therefore does not prove that every
// register was written.
TEST_F(CardOpsTest, AFailedRegisterZeroWriteFailsTheFormatChange) {
  CQVB7Card& card = OpenCard();
  machine().FailRegisterWrite(key_, 0, 1);
  EXPECT_FALSE(card.SetVideoFormat(kQVB7Format1080p3000));
  machine().ClearFaults();
  EXPECT_TRUE(card.SetVideoFormat(kQVB7Format1080p3000));
  machine().FailRegisterWrite(key_, 10260, 1);  // the progressive flag is not register 0
  EXPECT_TRUE(card.SetVideoFormat(kQVB7Format1080p3000));
}

// Geometry 8 is seeded because it differs from 0, the code stored for geometry 16. If the card
// wrote the stored code without checking the board, the bits would read 0 here. The quad enable
// must not be touched either.
TEST_F(CardOpsTest, AFourFrameFormatOnABoardWithoutFourFrameRastersFailsAndKeepsTheGeometry) {
  CQVB7Card& card = OpenCard(8, 0x10294700);
  SetReg(0, GlobalControl(0, 8, 4));  // 1080i 59.94 with VANC
  EXPECT_FALSE(card.SetVideoFormat(kQVB7Format4x1920x1080psf2398));
  EXPECT_EQ((Reg(0) >> 3) & 0xF, 8u);
  EXPECT_TRUE(Writes(267).empty());
}

// (Every rate of 625 is 625 50, so its message cannot be reached.)
TEST_F(CardOpsTest, GetVideoFormatNamesTheStandardOfAStateThatIsNoFormat) {
  struct Case {
    std::uint32_t global_control;
    const char* message;
  };
  // Each state pairs a standard with a rate it does not have, except the last, whose standard 6 is
  // itself unsupported. Rates 8 and 14 need the high bit at 22: without it 14 would read as 6, a
  // rate 1080p does have, and no message would appear.
  const Case kCases[] = {
      {GlobalControl(0, 0, 8), "Unsupported standard 1080 frame rate requested."},
      {GlobalControl(1, 1, 4), "Unsupported 720 frame rate requested."},
      {GlobalControl(2, 2, 1), "Unsupported 525 frame rate requested."},
      {GlobalControl(4, 0, 14), "Unsupported 1080p frame rate requested."},
      {GlobalControl(5, 11, 1), "Unsupported 2K frame rate requested."},
      {GlobalControl(6, 0, 4), "Unsupported video standard requested."},
  };
  CQVB7Card& card = OpenCard(8, 0x10294700, true);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    plat::ui_journal::Reset();
    SetReg(0, c.global_control);
    // Starts as a real format so that the check below proves a failed read overwrites the caller's
    // variable with unknown instead of leaving it alone.
    QVB7VideoFormat format = kQVB7Format1080i5994;
    EXPECT_FALSE(card.GetVideoFormat(&format));
    EXPECT_EQ(format, kQVB7FormatUnknown);
    EXPECT_EQ(MessageBoxTexts(), std::vector<std::string>{c.message});
  }
}

// --- Inputs ----------------------------------------------------------------------------------

TEST(CardInputDecode, RateStandardRasterAnd3GGiveTheFormat) {
  struct Case {
    std::uint32_t rate;
    int standard;
    bool is_3g;
    std::uint32_t raster;
    bool psf;
    int format;
  };
  // Take rate 5, standard 0, raster 4. With 3G and psf it is 18; without 3G it is 28; with 3G but
  // no psf it is 1. Raster 8 gives 27 with or without 3G. Combinations that have no format, such
  // as rate 8 with standard 0 or any of standards 6 and 7 tried here, give 0, the unknown format.
  constexpr Case kCases[] = {
      {3, 0, true, 4, true, 20},   {3, 0, false, 4, true, 30},  {3, 0, true, 4, false, 3},
      {4, 0, true, 4, true, 19},   {4, 0, false, 4, true, 29},  {4, 0, false, 4, false, 2},
      {5, 0, true, 4, true, 18},   {5, 0, true, 8, true, 27},   {5, 0, false, 8, false, 27},
      {5, 0, false, 4, true, 28},  {5, 0, true, 4, false, 1},   {6, 0, false, 8, false, 16},
      {6, 0, false, 4, true, 7},   {7, 0, false, 8, true, 15},  {7, 0, false, 4, false, 6},
      {8, 0, false, 4, false, 0},  {1, 1, false, 3, false, 5},  {2, 1, false, 3, false, 4},
      {7, 1, false, 3, false, 21}, {8, 1, false, 3, false, 17}, {5, 1, false, 3, false, 0},
      {4, 2, false, 1, true, 36},  {4, 2, false, 1, false, 32}, {6, 2, false, 1, false, 35},
      {7, 2, false, 1, false, 34}, {5, 2, false, 1, false, 0},  {5, 3, false, 2, true, 37},
      {5, 3, false, 2, false, 33}, {4, 3, false, 2, false, 0},  {1, 4, false, 8, false, 110},
      {1, 4, false, 4, false, 25}, {2, 4, false, 8, false, 111}, {2, 4, false, 4, false, 24},
      {3, 4, false, 8, false, 113}, {3, 4, false, 4, false, 9}, {4, 4, false, 8, false, 112},
      {4, 4, false, 4, false, 8},  {5, 4, false, 8, false, 26}, {5, 4, false, 4, false, 10},
      {6, 4, false, 8, false, 14}, {6, 4, false, 4, false, 12}, {7, 4, false, 8, false, 13},
      {7, 4, false, 4, false, 11}, {8, 4, false, 8, false, 114}, {8, 4, false, 4, false, 23},
      {13, 4, false, 4, false, 0}, {5, 5, false, 9, false, 68}, {6, 5, false, 9, false, 67},
      {7, 5, false, 9, false, 66}, {13, 5, false, 9, false, 65}, {14, 5, false, 9, false, 64},
      {4, 5, false, 9, false, 0},  {4, 6, false, 0, false, 0},  {4, 7, false, 4, false, 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(CQVB7Card::VideoFormatFromInputState(c.rate, static_cast<QVB7Standard>(c.standard), c.is_3g, c.raster,
                                                   c.psf),
              c.format)
        << "rate " << c.rate << " standard " << c.standard << " 3G " << c.is_3g << " raster " << c.raster << " psf "
        << c.psf;
  }
  // The input's bits: the standard from the raster code and the progressive bit.
  EXPECT_EQ(CQVB7Card::VideoFormatFromInputBits(5, 4, 0, true, true), 18);
  EXPECT_EQ(CQVB7Card::VideoFormatFromInputBits(5, 8, 0, true, true), 27);
  // The progressive bit selects standard 4 for raster 4, and then the 3G and psf flags no longer
  // alter the result: 10 here, as on the next line where both are false.
  EXPECT_EQ(CQVB7Card::VideoFormatFromInputBits(5, 4, 1, true, true), 10);
  EXPECT_EQ(CQVB7Card::VideoFormatFromInputBits(5, 0x104, 1, false, false), 10);  // low 8 bits of the code
  // Raster code 5 belongs to no standard, so the answer is unknown even though the rate is valid.
  EXPECT_EQ(CQVB7Card::VideoFormatFromInputBits(5, 5, 1, false, false), 0);
}

// Every signal the simulated receivers know, on either input, reads back as its format (psf
// asked for the segmented and level-B ones); 720p 25 has no input format.
TEST_F(CardOpsTest, EverySignalOnEitherInputReadsBackAsItsFormat) {
  CQVB7Card& card = OpenCard(8, 0x10294700);  // a board with 3G on input 1
  ASSERT_TRUE(BoardHas3GInput0(0x10294700));
  int signals = 0;
  // The simulator's signal codes have gaps, which are skipped. Codes equal the card's format
  // numbers, so the expected format is the code itself, with 22 as the exception.
  for (std::uint32_t code = 1; code < 115; ++code) {
    const plat::sim::WireFormat* wire = plat::sim::FindWireFormat(code);
    if (wire == nullptr) continue;
    SCOPED_TRACE(wire->name);
    const std::string name = wire->name;
    // An interlaced signal and a segmented one can look alike in the input status, so the caller
    // has to say which it wants. Names containing psf or ending in b, the level-B ones, are asked
    // for as psf.
    const bool psf = name.find("psf") != std::string::npos || name.back() == 'b';
    const QVB7VideoFormat expected = code == 22 ? kQVB7FormatUnknown : static_cast<QVB7VideoFormat>(code);
    const plat::sim::InputSignal signal{code, wire->level, true};
    // The simulator counts inputs from 0 and the card from 1. The other input is left without a
    // signal, so a getter that read the wrong input's bits would fail one of the two checks.
    machine().EditBoard(key_, [&](plat::sim::Board& board) {
      board.SetInputSignal(0, signal);
      board.SetInputSignal(1, {});
    });
    EXPECT_EQ(card.GetInput1VideoFormat(psf), expected);
    EXPECT_EQ(card.GetInput2VideoFormat(psf), kQVB7FormatUnknown);
    machine().EditBoard(key_, [&](plat::sim::Board& board) {
      board.SetInputSignal(0, {});
      board.SetInputSignal(1, signal);
    });
    EXPECT_EQ(card.GetInput2VideoFormat(psf), expected);
    EXPECT_EQ(card.GetInput1VideoFormat(psf), kQVB7FormatUnknown);
    ++signals;
  }
  // Guards against a loop that skips too much: if the lookup found nothing, the checks above would
  // never run and the test would otherwise pass.
  EXPECT_EQ(signals, 46);
}

TEST_F(CardOpsTest, ABoardWithout3GOnInput1NeverReadsThe3GStatus) {
  CQVB7Card& card = OpenCard(8, 0x10196500);
  ASSERT_FALSE(BoardHas3GInput0(0x10196500));
  machine().EditBoard(key_, [](plat::sim::Board& board) {
    board.SetInputSignal(0, *plat::sim::SignalByName("1080p50b"));
  });
  // Without the 3G flag a level-B 1080p 50 looks like 1080psf 25.
  EXPECT_EQ(card.GetInput1VideoFormat(true), kQVB7Format1080psf25);
  EXPECT_TRUE(Reads(232).empty());
}

// On these boards 3G counts for input 2 only when bits 0 and 1 of register 232 are both set. One
// bit alone gives no format at all, not the 1080psf 25 that a missing 3G flag gives elsewhere. Bit
// 8 makes no difference: 0x100 fails and 0x103 works.
TEST_F(CardOpsTest, Input2OfTheSecondLinkBoardsNeedsBothLevelBBits) {
  struct Case {
    std::uint32_t status_3g;
    int format;
  };
  // Input 2 shows 1080i 50 (rate 5, raster 4, interlaced); with the 3G flag and psf that is
  // 1080p 50 level B.
  const Case kCases[] = {{0x0, 0}, {0x1, 0}, {0x2, 0}, {0x100, 0}, {0x3, 18}, {0x103, 18}};
  for (std::uint32_t id : {0x10266400u, 0x10266401u, 0x10266402u}) {
    // Each board ID starts from a machine configured with no boards, so that the card of the
    // previous round is not still present.
    machine().Configure("boards=0");
    CQVB7Card& card = OpenCard(8, id);
    SetReg(22, 0x00004500);
    for (const Case& c : kCases) {
      SetReg(232, c.status_3g);
      EXPECT_EQ(card.GetInput2VideoFormat(true), c.format) << std::hex << id << " 232 = " << c.status_3g;
    }
    // The status is set to a value that would give 18, so the unknown result can come only from
    // the failed read.
    machine().FailRegisterRead(key_, 232, 1);
    SetReg(232, 0x3);
    EXPECT_EQ(card.GetInput2VideoFormat(true), kQVB7FormatUnknown);
  }
}

TEST_F(CardOpsTest, AnUnreadableInputStatusIsNoFormat) {
  CQVB7Card& card = OpenCard();
  // One failure for each of the next two getters. The third call reads normally again, which shows
  // that a failed read is not remembered.
  machine().FailRegisterRead(key_, 22, 2);
  EXPECT_EQ(card.GetInput1VideoFormat(), kQVB7FormatUnknown);
  EXPECT_EQ(card.GetInput2VideoFormat(), kQVB7FormatUnknown);
  EXPECT_EQ(card.GetInput1VideoFormat(), kQVB7Format1080i5994);  // the default board's signal
}

// --- Frame geometry ------------------------------------------------------------------------------

TEST_F(CardOpsTest, FourFrameGeometriesUseTheQuadEnable) {
  CQVB7Card& card = OpenCard(8, kFourFrameBoard);
  ASSERT_TRUE(card.SetFrameGeometry(kQVB7GeometryQuad2048x1080));
  EXPECT_EQ((Reg(0) >> 3) & 0xF, 10u);
  EXPECT_EQ((Reg(267) >> 3) & 1, 1u);
  QVB7FrameGeometry geometry = kQVB7Geometry1920x1080;
  ASSERT_TRUE(card.GetFrameGeometry(&geometry));
  EXPECT_EQ(geometry, kQVB7GeometryQuad2048x1080);
  ASSERT_TRUE(card.SetFrameGeometry(kQVB7GeometryQuad1920x1080));
  EXPECT_EQ((Reg(0) >> 3) & 0xF, 0u);
  ASSERT_TRUE(card.SetFrameGeometry(kQVB7Geometry2048x1080));
  EXPECT_EQ((Reg(267) >> 3) & 1, 0u);
  ASSERT_TRUE(card.GetFrameGeometry(&geometry));
  EXPECT_EQ(geometry, kQVB7Geometry2048x1080);
}

TEST_F(CardOpsTest, GeometriesTheRegisterCannotHoldAreRefusedBeforeAnyRequest) {
  CQVB7Card& card = OpenCard(8, 0x10294700);  // no four-frame rasters
  ASSERT_FALSE(BoardSupportsQuadFrame(0x10294700));
  // 18, 31 and -1 are not geometries at all, while 16 and 17 are valid but need four-frame support
  // that this board lacks. Both kinds are refused without reading or writing a register.
  for (int geometry : {18, 31, -1, 16, 17}) {
    EXPECT_FALSE(card.SetFrameGeometry(static_cast<QVB7FrameGeometry>(geometry))) << geometry;
  }
  EXPECT_TRUE(Requests().empty());
}

// The card keeps the size and count of the active frame as its own state, and a geometry change
// has to refresh them. Later code relying on the getters would otherwise work with frames of the
// previous raster.
TEST_F(CardOpsTest, AGeometryChangeStoresTheActiveFrameOfTheNewGeometry) {
  CQVB7Card& card = OpenCard(8, kFourFrameBoard);
  ASSERT_TRUE(card.SetFrameGeometry(kQVB7GeometryQuad2048x1080));
  EXPECT_EQ(card.GetActiveFrameBufferSize(),
            BoardActiveFrameBufferSize(kFourFrameBoard, kQVB7GeometryQuad2048x1080, kQVB7Fbf10BitYCbCr));
  EXPECT_EQ(card.GetActiveFrameBufferCount(),
            BoardActiveFrameBufferCount(kFourFrameBoard, kQVB7GeometryQuad2048x1080, kQVB7Fbf10BitYCbCr));
  // A size set by software wins: the count of its code (2: the base count of 8 MiB frames).
  SetReg(1, (2u << 20) | 0x20000000u);
  ASSERT_TRUE(card.SetFrameGeometry(kQVB7Geometry1920x1080));
  EXPECT_EQ(card.GetActiveFrameBufferCount(), BoardFrameBufferCount(kFourFrameBoard));
}

TEST_F(CardOpsTest, AFailedGeometryReadLeavesTheGeometryUnwritten) {
  CQVB7Card& card = OpenCard();
  machine().FailRegisterRead(key_, 0, 1);
  EXPECT_FALSE(card.SetFrameGeometry(kQVB7Geometry1280x720));
  EXPECT_TRUE(Writes(0).empty());
  // Register 0 can be read this time, and the failure comes later, while the larger of the two
  // channels' formats is sought. Nothing may be written until all of these reads have succeeded.
  machine().FailRegisterRead(key_, 5, 1);  // channel 2's format, for the larger format
  EXPECT_FALSE(card.SetFrameGeometry(kQVB7Geometry1280x720));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_F(CardOpsTest, TheLargerFormatIsTheOneWithTheLargerActiveFrame) {
  CQVB7Card& card = OpenCard(8, kFourFrameBoard);
  SetReg(0, GlobalControl(0, 10, 6));
  SetReg(267, 0x8);  // four 2048 x 1080 frames
  // Channel 1 v210 (0), channel 2 48-bit RGB (16: bits 1-4 = 0, bit 6 = 1).
  SetReg(1, 0);
  SetReg(5, 0x40);
  // Asks the board tables for the frame size of a format at the geometry seeded above, so the
  // expectation is not tied to fixed byte counts.
  const auto size = [](int format) {
    return BoardActiveFrameBufferSize(kFourFrameBoard, kQVB7GeometryQuad2048x1080,
                                      static_cast<QVB7FrameBufferFormat>(format));
  };
  // If both formats had frames of the same size, the tie rule would decide and the comparison
  // would prove nothing.
  ASSERT_NE(size(0), size(16));
  QVB7FrameBufferFormat larger = kQVB7FrameBufferFormatEnd;
  ASSERT_TRUE(card.GetLargestFrameBufferFormat(&larger));
  EXPECT_EQ(larger, size(0) >= size(16) ? kQVB7Fbf10BitYCbCr : kQVB7Fbf48BitRGB);
  // Equal frames: channel 1's.
  SetReg(5, 0);
  ASSERT_TRUE(card.GetLargestFrameBufferFormat(&larger));
  EXPECT_EQ(larger, kQVB7Fbf10BitYCbCr);
}

// --- Frame-buffer format -------------------------------------------------------------------------

TEST_F(CardOpsTest, FrameBufferFormatsSplitIntoBits1To4AndBit6) {
  CQVB7Card& card = OpenCard(8, kFourFrameBoard);
  for (int format = 0; format < kQVB7FrameBufferFormatEnd; ++format) {
    SCOPED_TRACE(format);
    // Starting from ones makes any wrongly cleared bit visible. Bit 29 starts clear so that the
    // frame size counts as not set by software, and the check of untouched bits therefore leaves
    // it out.
    SetReg(1, 0xFFFFFFFF & ~0x20000000u);
    ASSERT_TRUE(card.SetFrameBufferFormat(kQVB7Channel1, static_cast<QVB7FrameBufferFormat>(format)));
    EXPECT_EQ(Reg(1) & 0x5E, ((format & 0xF) << 1) | (((format >> 4) & 1) << 6));
    EXPECT_EQ(Reg(1) | 0x5E | 0x20000000u, 0xFFFFFFFFu) << "only the format's bits change";
    QVB7FrameBufferFormat read = kQVB7FrameBufferFormatEnd;
    ASSERT_TRUE(card.GetFrameBufferFormat(kQVB7Channel1, &read));
    EXPECT_EQ(read, format);
  }
}

// Covers a format that channel 2 does not take, numbers outside the format range and a channel
// that does not exist. The last line sets the refused format on channel 1, showing that the first
// refusal depends on the channel and not on the format.
TEST_F(CardOpsTest, FrameBufferFormatsThatCannotBeSetWriteNothing) {
  CQVB7Card& card = OpenCard();
  EXPECT_FALSE(card.SetFrameBufferFormat(kQVB7Channel2, kQVB7Fbf8BitTloxYCbCr));
  EXPECT_FALSE(card.SetFrameBufferFormat(kQVB7Channel1, kQVB7FrameBufferFormatEnd));
  EXPECT_FALSE(card.SetFrameBufferFormat(kQVB7Channel1, static_cast<QVB7FrameBufferFormat>(31)));
  EXPECT_FALSE(card.SetFrameBufferFormat(kQVB7Channel1, static_cast<QVB7FrameBufferFormat>(-1)));
  EXPECT_FALSE(card.SetFrameBufferFormat(static_cast<QVB7Channel>(3), kQVB7Fbf8BitRGBA));
  EXPECT_TRUE(AllWrites().empty());
  EXPECT_TRUE(card.SetFrameBufferFormat(kQVB7Channel1, kQVB7Fbf8BitTloxYCbCr));  // channel 1 takes it
}

TEST_F(CardOpsTest, FrameBufferFormatFailsWhenAFieldWriteFails) {
  CQVB7Card& card = OpenCard();
  machine().FailRegisterWrite(key_, 5, 1);
  EXPECT_FALSE(card.SetFrameBufferFormat(kQVB7Channel2, kQVB7Fbf48BitRGB));
  // The failed write is logged too, so two entries mean the card went on after the first failure.
  // A false result can therefore leave the register holding part of the new format.
  EXPECT_EQ(Writes(5).size(), 2u);  // the second field is still written
  // The armed write failure has been used up, so this second refusal comes from the geometry read
  // alone.
  machine().FailRegisterRead(key_, 0, 1);  // the geometry
  EXPECT_FALSE(card.SetFrameBufferFormat(kQVB7Channel2, kQVB7Fbf48BitRGB));
}

// --- VANC ----------------------------------------------------------------------------------------

TEST_F(CardOpsTest, VancVariantsOfEachRaster) {
  struct Case {
    bool on, tall;
    int standard, geometry;
    int picked;
  };
  // The variant is picked from the raster's family, whichever member it starts from: geometry 13
  // with tall VANC becomes 5, and 13 with VANC off becomes 10 even if tall is set. 720 has no tall
  // variant, so 9 stays 9. The four-frame geometries 16 and 17, and a geometry foreign to the
  // standard such as 2 under standard 0, are kept as they are.
  constexpr Case kCases[] = {
      {true, false, 0, 10, 13}, {false, false, 4, 4, 0},   {true, true, 0, 16, 16},  {true, true, 4, 0, 4},
      {true, false, 0, 4, 8},   {false, true, 0, 13, 10},  {true, true, 4, 13, 5},   {false, false, 0, 17, 17},
      {true, false, 1, 1, 9},   {true, true, 1, 9, 9},     {false, false, 1, 9, 1},  {true, false, 2, 2, 6},
      {true, true, 2, 6, 14},   {false, true, 2, 14, 2},   {true, false, 3, 3, 7},   {true, true, 3, 3, 15},
      {false, false, 3, 15, 3}, {true, false, 5, 11, 12},  {false, true, 5, 12, 11}, {true, false, 0, 2, 2},
  };
  CQVB7Card& card = OpenCard(8, kFourFrameBoard);
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "on " << c.on << " tall " << c.tall << " standard " << c.standard
                                    << " geometry " << c.geometry);
    // Clears the quad enable left by a case that picked 16 or 17, so every case starts from the
    // same state.
    SetReg(267, 0);
    ASSERT_TRUE(card.SetEnableVANCData(c.on, c.tall, static_cast<QVB7Standard>(c.standard),
                                       static_cast<QVB7FrameGeometry>(c.geometry)));
    QVB7FrameGeometry geometry = kQVB7Geometry1920x1080;
    ASSERT_TRUE(card.GetFrameGeometry(&geometry));
    EXPECT_EQ(geometry, c.picked);
  }
}

TEST_F(CardOpsTest, VancStateFollowsTheGeometryOfTheStandard) {
  struct Case {
    int standard, geometry;
    bool on, tall;
  };
  // A geometry counts as VANC only under its own standard: 9 is VANC for standard 1 but not for 0,
  // and 8 the other way round. Tall is never reported without on.
  constexpr Case kCases[] = {
      {0, 0, false, false}, {0, 4, true, true},   {0, 5, true, true},   {0, 8, true, false},  {0, 13, true, false},
      {4, 10, false, false}, {4, 8, true, false}, {0, 9, false, false}, {1, 9, true, false},  {1, 1, false, false},
      {1, 8, false, false}, {2, 6, true, false},  {2, 14, true, true},  {2, 2, false, false}, {3, 7, true, false},
      {3, 15, true, true},  {3, 6, false, false}, {5, 12, true, false}, {5, 11, false, false},
  };
  CQVB7Card& card = OpenCard();
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "standard " << c.standard << " geometry " << c.geometry);
    SetReg(0, GlobalControl(static_cast<std::uint32_t>(c.standard), static_cast<std::uint32_t>(c.geometry), 5));
    // Both start as the opposite of the expected answer, so an output that is never written fails
    // the check.
    bool on = !c.on;
    bool tall = !c.tall;
    ASSERT_TRUE(card.GetEnableVANCData(&on, &tall));
    EXPECT_EQ(on, c.on);
    EXPECT_EQ(tall, c.tall);
    ASSERT_TRUE(card.GetEnableVANCData(&on));  // tall may be left out
  }
}

// Standard 6 has no VANC variants to choose from. The getter fails and still clears both outputs,
// and the setter writes nothing. Each refusal adds one message, three in all, in the order of the
// calls.
TEST_F(CardOpsTest, VancOfAStandardWithoutARasterIsRefusedWithItsMessage) {
  CQVB7Card& card = OpenCard(8, 0x10294700, true);
  SetReg(0, GlobalControl(6, 8, 5));
  bool on = true;
  bool tall = true;
  EXPECT_FALSE(card.GetEnableVANCData(&on, &tall));
  EXPECT_FALSE(on);
  EXPECT_FALSE(tall);
  machine().ClearLogs();
  EXPECT_FALSE(card.SetEnableVANCData(true, false, static_cast<QVB7Standard>(6), kQVB7Geometry1920x1080));
  // The short form takes the standard from register 0, still 6 here, and so reaches the same
  // refusal as the explicit call above it.
  EXPECT_FALSE(card.SetEnableVANCData(true, false));
  EXPECT_TRUE(AllWrites().empty());
  EXPECT_EQ(MessageBoxTexts(), (std::vector<std::string>{
                                   "CQVB7Card::GetEnableVANCData(): Unsupported QVB7Standard requested.",
                                   "CQVB7Card::SetEnableVANCData(): Unsupported QVB7Standard requested.",
                                   "CQVB7Card::SetEnableVANCData(): Unsupported QVB7Standard requested.",
                               }));
  // A state that cannot be read is no answer either.
  SetReg(0, GlobalControl(0, 8, 5));
  machine().FailRegisterRead(key_, 0, 1);
  EXPECT_FALSE(card.GetEnableVANCData(&on, &tall));
}

TEST_F(CardOpsTest, VancOnBoardsWhoseOffsetsAreSubtractedAlsoSetsTheVideoProcessor) {
  // The two boards differ in the sign of their timing offsets, and the assertion below ties the
  // expected register 9 write to that property, not to the ID.
  for (const auto& [id, writes_vid_proc] : {std::pair{0x10182800u, true}, std::pair{0x10294700u, false}}) {
    SCOPED_TRACE(testing::Message() << std::hex << id);
    machine().Configure("boards=0");
    CQVB7Card& card = OpenCard(8, id);
    ASSERT_EQ(BoardTimingOffsetsAdd(id), !writes_vid_proc);
    ASSERT_TRUE(card.SetEnableVANCData(true, true));  // 1080i in force: tall VANC, geometry 4
    EXPECT_EQ((Reg(0) >> 3) & 0xF, 4u);
    EXPECT_EQ(Writes(9).size(), writes_vid_proc ? 1u : 0u);
    if (writes_vid_proc) {
      // Bits 11-12 of register 9 follow the VANC state: 1 for the tall variant set above, and 0
      // again once VANC is switched off.
      EXPECT_EQ((Reg(9) >> 11) & 3, 1u);
    }
    ASSERT_TRUE(card.SetEnableVANCData(false, false));
    EXPECT_EQ((Reg(0) >> 3) & 0xF, 0u);
    if (writes_vid_proc) {
      EXPECT_EQ((Reg(9) >> 11) & 3, 0u);
    }
  }
}

}  // namespace
