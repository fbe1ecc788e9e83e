/*
 * Picks a board's timing range by testing the board ID and type in a fixed order, then either
 * copies a constant range or looks the format up in a per-format table.
 */
#include "device/OutputTimingRangeTable.h"

#include "device/QVB7BoardType.h"

namespace {

bool FromTable(const QVB7TimingRangeTable& table, QVB7VideoFormat format, QVB7TimingRange* range) {
  if (format < 0 || format >= kQVB7FormatEnd) return false;
  const QVB7TimingRange& row = table[static_cast<std::size_t>(format)];
  // Table A has no entry for format 0, for example, so its row is still all zero and the lookup
  // fails.
  if (row == kQVB7NoTimingRange) return false;
  *range = row;
  return true;
}

}  // namespace

bool FindOutputTimingRange(QVB7BoardID id, std::uint32_t board_type, QVB7VideoFormat format, QVB7TimingRange* range) {
  if (id == kQVB7BoardMervaZr) {
    *range = format == kQVB7Format625_5000 ? kQVB7TimingRange10183400Format33 : kQVB7TimingRange10183400;
    return true;
  }
  // Tested before the board type, so this ID gets table A whatever type is passed with it.
  if (id == kQVB7BoardMervaZp) return FromTable(OutputTimingRangeTableA, format, range);
  if (board_type == BOARDTYPE_MHD || board_type == BOARDTYPE_MSD || id == kQVB7BoardMervaZs || id == kQVB7BoardMervaZs2) {
    return FromTable(OutputTimingRangeTableB, format, range);
  }
  if (id == kQVB7BoardTZ1) {
    *range = kQVB7TimingRange10207701;
    return true;
  }
  if (id == kQVB7BoardRendo || id == kQVB7BoardRendoMini || id == kQVB7BoardRendoRack) return false;
  *range = kQVB7TimingRangeCommon;
  return true;
}
