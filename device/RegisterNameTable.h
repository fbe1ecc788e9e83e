// Names of the card's registers, as the device library carries them: position 0 to 524 is the
// register of that number, positions 525 to 589 the registers 2049 to 2113 of a higher block.
// No operation of the library reads them; they are part of its data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kRegisterNameCount = 590;

// NUL-terminated names by position. Rows are named in these ways:
// - the registers the library uses, by their names ("RegBoardID", "kRegGlobalControl2"), and
//   the last two rows, "RegSerialNumber" and "RegUpdateData";
// - reserved rows: "RegReserved" and the register number (below 51 they count on their own:
//   "RegReserved2" and "RegReserved3" at 16 and 19);
// - six crosspoint rows at 136 to 141, named after their inputs ("Xpt1 COMP CONV CSC LUT");
// - the registers of a block, its prefix and the register number: frame synchroniser
//   "RegTZ1", second card generation "RegJ2" and "kJ2Reg", recorder front panel, power and
//   sensors "RegRecorder", codec "RegDNX_", isochronous transfer "RegIsoch";
// - every other register, "Reg" and its number.
extern const std::array<const char*, kRegisterNameCount> RegisterNameTable;

// The register a position names: the position itself up to 524, 2049 to 2113 above.
constexpr std::uint32_t RegisterNumberAtPosition(std::size_t position) {
  return static_cast<std::uint32_t>(position < 525 ? position : position + (2049 - 525));
}
