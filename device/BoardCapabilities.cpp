/*
 * Answers questions about a board from the constexpr tables, with no state of its own, so calls
 * may come in any order. Single-value questions go through FindRow, which picks one row per ID,
 * and the accessor reads one column of it. Format and index questions go through Supports and
 * BelowCount, which search rows by board set. The active frame size and count share one
 * multiplier, which keeps them consistent with each other. VideoFormatFromState takes no board ID
 * and searches a table keyed by standard and rate instead.
 */
#include "device/BoardCapabilities.h"

#include "device/BoardCapabilityTables.h"

namespace {

// The board's row, or the last one, which stands for every ID not listed.
template <class Row, std::size_t N>
const Row& FindRow(const std::array<Row, N>& table, QVB7BoardID id) {
  // Stops one short of the end: the last row is a fallback whose ID is not compared. A new board's
  // row must therefore go before it, and a table needs at least one row.
  for (std::size_t i = 0; i + 1 < N; ++i) {
    if (table[i].id == id) return table[i];
  }
  return table[N - 1];
}

// These references point into tables with static storage duration, so they stay valid after the
// call.
const BoardCountsRow& Counts(QVB7BoardID id) { return FindRow(BoardCountsTable, id); }
const BoardFlagsRow& Flags(QVB7BoardID id) { return FindRow(BoardFlagsTable, id); }
const BoardFlags2Row& Flags2(QVB7BoardID id) { return FindRow(BoardFlags2Table, id); }
const BoardAudioRow& Audio(QVB7BoardID id) { return FindRow(BoardAudioTable, id); }
const BoardMemoryRow& Memory(QVB7BoardID id) { return FindRow(BoardMemoryTable, id); }

// The first row listing the board decides, even when the answer is no, so a board's codes must all
// stand in one row. For kQVB7BoardPelkin1, video format 12 is in {1, 12} and gives true, while 13
// falls in a gap and gives false.
template <std::size_t N>
bool Supports(const std::array<BoardFormatRow, N>& table, QVB7BoardID id, std::int32_t format) {
  for (const BoardFormatRow& row : table) {
    if (row.boards.Contains(id)) return row.formats.Contains(format);
  }
  return false;
}

// A board listed with count 0 differs from an unlisted one, which gets othersCount. In
// BoardFeatureBit6Counts, kQVB7BoardRDock fails index 0, while an unknown ID passes index 0 and
// fails index 1.
template <std::size_t N>
bool BelowCount(const BoardIndexCountTable<N>& table, QVB7BoardID id, std::uint16_t index) {
  std::uint16_t count = table.othersCount;
  for (const BoardIndexCountRow& row : table.rows) {
    if (row.boards.Contains(id)) {
      count = row.count;
      break;
    }
  }
  return index < count;
}

std::uint32_t ActiveFrameMultiplier(QVB7BoardID id, QVB7FrameGeometry geometry,
                                    QVB7FrameBufferFormat format) {
  // Row order matters: kQVB7BoardMerva3G at geometry 11 with format 16 meets its own row first and
  // gets 4. Behind the general format-dependent row it would get 2, and the frame would not fit
  // its buffer.
  for (const ActiveFrameRule& rule : ActiveFrameRuleTable) {
    if (rule.boards.Contains(id) && rule.geometries.Contains(geometry)) {
      return rule.formats.Contains(format) ? rule.formatMultiplier : rule.otherMultiplier;
    }
  }
  return 1;
}

}  // namespace

// An unlisted ID does not answer 0 throughout: it gets 1 for counts 1, 2 and 13, and 3 for count
// 12.
std::uint16_t BoardCapabilityCount1(QVB7BoardID id) { return Counts(id).c1; }
std::uint16_t BoardCapabilityCount2(QVB7BoardID id) { return Counts(id).c2; }
std::uint16_t BoardCapabilityCount3(QVB7BoardID id) { return Counts(id).c3; }
std::uint16_t BoardCapabilityCount4(QVB7BoardID id) { return Counts(id).c4; }
std::uint16_t BoardCapabilityCount5(QVB7BoardID id) { return Counts(id).c5; }
std::uint16_t BoardCapabilityCount6(QVB7BoardID id) { return Counts(id).c6; }
std::uint16_t BoardCapabilityCount7(QVB7BoardID id) { return Counts(id).c7; }
std::uint16_t BoardCapabilityCount8(QVB7BoardID id) { return Counts(id).c8; }
std::uint16_t BoardCapabilityCount9(QVB7BoardID id) { return Counts(id).c9; }
std::uint16_t BoardCapabilityCount11(QVB7BoardID id) { return Counts(id).c11; }
std::uint16_t BoardCapabilityCount12(QVB7BoardID id) { return Counts(id).c12; }
std::uint16_t BoardCapabilityCount13(QVB7BoardID id) { return Counts(id).c13; }

// Of the flags read from this table, only flag 7 is true for an unlisted ID.
bool BoardCapabilityFlag1(QVB7BoardID id) { return Flags(id).f1; }
bool BoardCapabilityFlag3(QVB7BoardID id) { return Flags(id).f3; }
bool BoardCapabilityFlag5(QVB7BoardID id) { return Flags(id).f5; }
bool BoardCapabilityFlag6(QVB7BoardID id) { return Flags(id).f6; }
bool BoardCapabilityFlag7(QVB7BoardID id) { return Flags(id).f7; }
bool BoardCapabilityFlag8(QVB7BoardID id) { return Flags(id).f8; }
bool BoardCapabilityFlag9(QVB7BoardID id) { return Flags(id).f9; }
bool BoardCapabilityFlag10(QVB7BoardID id) { return Flags(id).f10; }
bool BoardCapabilityFlag11(QVB7BoardID id) { return Flags(id).f11; }
bool BoardCapabilityFlag12(QVB7BoardID id) { return Flags(id).f12; }
bool BoardCapabilityFlag14(QVB7BoardID id) { return Flags(id).f14; }
bool BoardCapabilityFlag20(QVB7BoardID id) { return Flags2(id).f20; }
bool BoardCapabilityFlag21(QVB7BoardID id) { return Flags2(id).f21; }
bool BoardSupportsQuadFrame(QVB7BoardID id) { return Flags2(id).f15; }
// Reads a stored flag, not Board3GInputCounts. When a board's count changes between 0 and
// non-zero, f17 must change with it, or this and BoardHas3GInput(id, 0) would disagree. The same
// holds for f18, f19 and s6.
bool BoardHas3GInput0(QVB7BoardID id) { return Flags2(id).f17; }
bool BoardCapabilityFlag18(QVB7BoardID id) { return Flags2(id).f18; }
bool BoardCapabilityFlag19(QVB7BoardID id) { return Flags2(id).f19; }
bool BoardFeatureBit0(QVB7BoardID id) { return Flags2(id).s0; }
bool BoardFeatureBit6(QVB7BoardID id) { return Flags2(id).s6; }

bool BoardHasAnalogAudioInput(QVB7BoardID id) { return Audio(id).analogInput; }
bool BoardSupportsAudio96k(QVB7BoardID id) { return Audio(id).audio96k; }
bool BoardSupportsSixChannelAudio(QVB7BoardID id) { return Audio(id).sixChannels; }
bool BoardSupportsEightChannelAudio(QVB7BoardID id) { return Audio(id).eightChannels; }
// An unlisted ID has 0 channels here but still one audio system, so neither value can be inferred
// from the other.
std::uint32_t BoardMaxAudioChannels(QVB7BoardID id) { return Audio(id).maxChannels; }
std::uint16_t BoardAudioSystemCount(QVB7BoardID id) { return Audio(id).audioSystems; }
std::uint16_t BoardAudioCount1(QVB7BoardID id) { return Audio(id).a1; }
std::uint16_t BoardAudioCount2(QVB7BoardID id) { return Audio(id).a2; }
std::uint16_t BoardAudioCount3(QVB7BoardID id) { return Audio(id).a3; }
std::uint16_t BoardAudioCount4(QVB7BoardID id) { return Audio(id).a4; }
std::uint16_t BoardAudioCount5(QVB7BoardID id) { return Audio(id).a5; }
std::uint16_t BoardAudioCount6(QVB7BoardID id) { return Audio(id).a6; }
std::uint16_t BoardAudioCount7(QVB7BoardID id) { return Audio(id).a7; }
std::uint16_t BoardAudioCount8(QVB7BoardID id) { return Audio(id).a8; }
// Derived from the audio system count rather than stored; it holds because the smallest count in
// the table is 1.
bool BoardHasAudioSystem0(QVB7BoardID id) { return BoardHasAudioSystem(id, 0); }

std::uint32_t BoardFrameBufferOffset(QVB7BoardID id) { return Memory(id).frameBufferOffset; }
std::uint32_t BoardFrameBufferSize(QVB7BoardID id) { return Memory(id).frameBufferSize; }
std::uint32_t BoardFrameBufferCount(QVB7BoardID id) { return Memory(id).frameBufferCount; }
std::uint32_t BoardRegisterCount(QVB7BoardID id) { return Memory(id).registerCount; }
std::uint32_t BoardCapabilitySize(QVB7BoardID id) { return Memory(id).capabilitySize; }
bool BoardTimingOffsetsAdd(QVB7BoardID id) { return Memory(id).timingOffsetsAdd; }
bool BoardCanSetFrameBufferSize(QVB7BoardID id) { return Memory(id).canSetFrameBufferSize; }
bool BoardHasBitFileInfoInFlash(QVB7BoardID id) { return Memory(id).bitFileInfoInFlash; }

bool BoardSupportsVideoFormat(QVB7BoardID id, QVB7VideoFormat format) {
  return Supports(BoardVideoFormatTable, id, format);
}
bool BoardSupportsFrameBufferFormat(QVB7BoardID id, QVB7FrameBufferFormat format) {
  return Supports(BoardFrameBufferFormatTable, id, format);
}

bool BoardHas3GInput(QVB7BoardID id, std::uint16_t input) {
  return BelowCount(Board3GInputCounts, id, input);
}
bool BoardCapabilityFlag18ForIndex(QVB7BoardID id, std::uint16_t index) {
  return BelowCount(BoardFlag18Counts, id, index);
}
bool BoardCapabilityFlag19ForIndex(QVB7BoardID id, std::uint16_t index) {
  return BelowCount(BoardFlag19Counts, id, index);
}
// The bound is a column of the audio table, so BelowCount is not used; a count of 4 accepts
// indices 0 to 3.
bool BoardHasAudioSystem(QVB7BoardID id, std::uint16_t audioSystem) {
  return audioSystem < BoardAudioSystemCount(id);
}
bool BoardFeatureBit6ForIndex(QVB7BoardID id, std::uint16_t index) {
  return BelowCount(BoardFeatureBit6Counts, id, index);
}

std::uint32_t BoardActiveFrameBufferSize(QVB7BoardID id, QVB7FrameGeometry geometry,
                                         QVB7FrameBufferFormat format) {
  // At most 8 x 8 MiB: no wrap.
  return BoardFrameBufferSize(id) * ActiveFrameMultiplier(id, geometry, format);
}

std::uint32_t BoardActiveFrameBufferCount(QVB7BoardID id, QVB7FrameGeometry geometry,
                                          QVB7FrameBufferFormat format) {
  // The multiplier is 1, 2, 4 or 8, so the divisor is never 0. Integer division drops a partial
  // frame: 111 base frames at multiplier 2 give 55 active ones.
  return BoardFrameBufferCount(id) / ActiveFrameMultiplier(id, geometry, format);
}

std::uint32_t BoardActiveFrameBufferCountMinusTwo(QVB7BoardID id, QVB7FrameGeometry geometry,
                                                  QVB7FrameBufferFormat format) {
  // With 111 base frames at multiplier 4 the active count is 27 and the result 25. The subtraction
  // wraps for active counts below 2.
  return BoardActiveFrameBufferCount(id, geometry, format) - 2u;
}

bool VideoFormatFromState(QVB7VideoFormat& format, QVB7FrameRate rate, QVB7FrameGeometry geometry,
                          QVB7Standard standard, std::uint32_t smpte372,
                          std::uint32_t progressive) {
  // Written before the search so that a state without a row does not leave the caller's old value
  // in place.
  format = kQVB7FormatUnknown;
  const bool quad1920 = geometry == kQVB7GeometryQuad1920x1080;
  const bool quad2048 = geometry == kQVB7GeometryQuad2048x1080;
  const bool wide2K = geometry == kQVB7Geometry2048x1080TallVanc ||
                      geometry == kQVB7Geometry2048x1080 || geometry == kQVB7Geometry2048x1080Vanc;
  for (const VideoFormatFromStateRow& row : VideoFormatFromStateTable) {
    // A standard and rate pair matches at most one row, so row order does not affect the result
    // here.
    if (row.standard != standard || (row.rate != kAnyRate && row.rate != rate)) continue;
    std::int32_t code = row.other;
    // A zero column falls through to the next condition. For 1080i at rate 5, smpte372 gives 18
    // even with a quad geometry; at rate 6 that column is 0, so quad 1920 gives 81 and an ordinary
    // geometry ends at 7.
    if (smpte372 != 0 && row.smpte372 != 0) {
      code = row.smpte372;
    } else if (quad1920 && row.quad1920 != 0) {
      code = row.quad1920;
    } else if (quad2048 && row.quad2048 != 0) {
      code = row.quad2048;
    } else if (wide2K && row.wide2K != 0) {
      code = row.wide2K;
    } else if (progressive != 0 && row.progressive != 0) {
      code = row.progressive;
    }
    format = static_cast<QVB7VideoFormat>(code);
    break;
  }
  // Every row's last column is non-zero, so false means that no row matched.
  return format != kQVB7FormatUnknown;
}
