/*
 * Builds the display name of every register position during compilation and publishes the names as
 * a table of C strings. One rule function picks a fixed name, or a prefix to be followed by the
 * register number. A first pass over it sums the bytes needed, and a second writes all names end
 * to end into one buffer, noting where each starts. The public table then points at those starts.
 * Both passes must apply the same rules, or the buffer size no longer fits the text.
 */
#include "device/RegisterNameTable.h"

#include <string_view>

namespace {

struct NamedRow {
  std::size_t position;
  std::string_view name;
};

// Registers with a name of their own.
constexpr NamedRow kNamedRows[] = {
    {0, "RegGlobalControl"},
    {1, "RegCh1Control"},
    {5, "RegCh2Control"},
    {9, "RegVidProcControl"},
    {14, "RegOutputTimingControl"},
    {16, "RegReserved2"},
    {18, "RegLineCount"},
    {19, "RegReserved3"},
    {21, "RegStatus"},
    {22, "RegInputStatus"},
    {24, "RegAudControl"},
    {29, "RegRP188InOut1DBB"},
    {50, "RegBoardID"},
    {64, "RegRP188InOut2DBB"},
    {70, "RegRS422Transmit"},
    {71, "RegRS422Receive"},
    {72, "RegRS422Control"},
    {136, "Xpt1 COMP CONV CSC LUT"},
    {137, "Xpt2 DLO TZ2 TZ1 FB1"},
    {138, "Xpt3 X OUT2 OUT1 AVID"},
    {139, "Xpt4 MBK MBV MFK MFV"},
    {140, "Xpt5 CSC2K CSC2 LUT2 FB2"},
    {141, "Xpt6 CONV2 HDMI ICT Water"},
    {232, "RegSDIInput3GStatus"},
    {240, "kRegAud2Control"},
    {257, "kRegCh3Control"},
    {260, "kRegCh4Control"},
    {267, "kRegGlobalControl2"},
    {268, "kRegRP188InOut3DBB"},
    {273, "kRegRP188InOut4DBB"},
    {278, "kRegAud3Control"},
    {279, "kRegAud4Control"},
    {588, "RegSerialNumber"},
    {589, "RegUpdateData"},
};

// Rows named by a prefix and their register number, as ranges of positions.
struct GroupRange {
  std::string_view prefix;
  std::size_t first;
  // Inclusive, so a single position is written with both ends equal, as in 61 to 61.
  std::size_t last;
};

constexpr GroupRange kGroupRanges[] = {
    // Reserved rows from position 51 on.
    {"RegReserved", 54, 55},
    {"RegReserved", 58, 59},
    {"RegReserved", 61, 61},
    {"RegReserved", 531, 587},
    // Frame synchroniser.
    {"RegTZ1", 81, 81},
    {"RegTZ1", 84, 87},
    {"RegTZ1", 90, 95},
    {"RegTZ1", 168, 168},
    // Second card generation.
    {"RegJ2", 128, 132},
    {"RegJ2", 134, 134},
    {"RegJ2", 142, 151},
    {"kJ2Reg", 191, 191},
    {"kJ2Reg", 193, 193},
    {"kJ2Reg", 250, 251},
    {"kJ2Reg", 263, 264},
    {"kJ2Reg", 291, 303},
    {"kJ2Reg", 337, 337},
    {"kJ2Reg", 347, 352},
    {"kJ2Reg", 356, 357},
    // A recorder's front panel, power and sensors.
    {"RegRecorder", 376, 427},
    // Codec.
    {"RegDNX_", 428, 517},
    // Isochronous transfer.
    {"RegIsoch", 518, 524},
};

// Every other row: "Reg" and the register number.
constexpr std::string_view kOtherPrefix = "Reg";

struct RowName {
  std::string_view text;
  // True when the register number has to be appended in decimal; the names in kNamedRows are
  // complete without it.
  bool withNumber;
};

constexpr RowName NameAt(std::size_t position) {
  for (const NamedRow& row : kNamedRows) {
    if (row.position == position) return {row.name, false};
  }
  for (const GroupRange& range : kGroupRanges) {
    if (position >= range.first && position <= range.last) return {range.prefix, true};
  }
  // Positions without a rule end here, so a gap in the two tables is not an error.
  return {kOtherPrefix, true};
}

constexpr std::size_t DigitCount(std::uint32_t value) {
  // Starts at 1 so that 0 counts as one digit, as BuildNames writes it.
  std::size_t digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

// Bytes of every name with its NUL.
constexpr std::size_t TextSize() {
  std::size_t size = 0;
  for (std::size_t p = 0; p < kRegisterNameCount; ++p) {
    const RowName name = NameAt(p);
    // Position 0 gives "RegGlobalControl", 16 characters plus the NUL, so 17 bytes and position 1
    // starts at offset 17.
    size += name.text.size() + (name.withNumber ? DigitCount(RegisterNumberAtPosition(p)) : 0) + 1;
  }
  return size;
}

struct NameText {
  // Sized exactly by TextSize. Were that too small, the write past the end would stop the
  // compilation, since the buffer is filled in a constant expression.
  std::array<char, TextSize()> text{};
  std::array<std::size_t, kRegisterNameCount> offsets{};
};

constexpr NameText BuildNames() {
  NameText names;
  std::size_t at = 0;
  for (std::size_t p = 0; p < kRegisterNameCount; ++p) {
    names.offsets[p] = at;
    const RowName name = NameAt(p);
    for (char c : name.text) names.text[at++] = c;
    if (name.withNumber) {
      // Ten characters hold the largest 32-bit value, 4294967295.
      char digits[10] = {};
      std::size_t n = 0;
      // Yields the digits lowest first: 54 is stored as '4', '5' and copied out backwards below.
      // The n == 0 test makes number 0 produce one digit instead of none.
      for (std::uint32_t rest = RegisterNumberAtPosition(p); n == 0 || rest != 0; rest /= 10) {
        digits[n++] = static_cast<char>('0' + rest % 10);
      }
      while (n > 0) names.text[at++] = digits[--n];
    }
    names.text[at++] = '\0';
  }
  return names;
}

// Each position is named by one rule only.
constexpr bool EveryPositionHasOneRule() {
  for (std::size_t p = 0; p < kRegisterNameCount; ++p) {
    std::size_t rules = 0;
    for (const NamedRow& row : kNamedRows) rules += row.position == p;
    for (const GroupRange& range : kGroupRanges) rules += p >= range.first && p <= range.last;
    // Two rules for one position would otherwise go unnoticed, as NameAt takes the first match. No
    // rule at all is allowed.
    if (rules > 1) return false;
  }
  // The loop above visits only positions inside the table, so an entry beyond its end needs this
  // separate check.
  for (const NamedRow& row : kNamedRows) {
    if (row.position >= kRegisterNameCount) return false;
  }
  for (const GroupRange& range : kGroupRanges) {
    // A reversed range would match nothing and quietly leave its positions with the default
    // prefix.
    if (range.first > range.last || range.last >= kRegisterNameCount) return false;
  }
  return true;
}
static_assert(EveryPositionHasOneRule());

// Needs static storage, because the public table keeps pointers into its text.
constexpr NameText kNames = BuildNames();

}  // namespace

// constinit guarantees the table is filled before any dynamic initialisation, so other static
// initialisers can read it.
constinit const std::array<const char*, kRegisterNameCount> RegisterNameTable = [] {
  std::array<const char*, kRegisterNameCount> table{};
  for (std::size_t p = 0; p < kRegisterNameCount; ++p) {
    table[p] = kNames.text.data() + kNames.offsets[p];
  }
  return table;
}();
