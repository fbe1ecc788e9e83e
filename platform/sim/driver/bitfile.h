// The simulated card's FPGA configurations (bit files) and its configuration flash.
//
// The simulator's choices:
// - A board has one loaded bit file, of a type number (0 at power-on unless the machine sets
//   another) and with a description (bitstream length, date, time, design and part names).
//   Request Id 17 (get, 1056 bytes: head, the 1028-byte description at 24, 4 bytes) answers
//   the description of the loaded bit file: two driver words at 24 and 28, record size 1028
//   at 32, length at 36, date (16 bytes) at 40, time (16) at 56, design name (20) at 72, type
//   at 92, part name (16) at 96, FPGA selector 0 at 112, every other byte 0. Every byte the
//   request brings after its head must be 0 (ERROR_INVALID_PARAMETER otherwise).
// - Writing n to virtual register 10050 loads bit file n: the loaded type becomes n and the
//   registers a load changes (17, 48, 51 to 63, 70 to 125, the read-only ones aside) take the
//   value LoadedRegisterValue(n, register). 10050 reads the loaded type.
// - The configuration flash holds 256 header bytes (all 0xFF, erased, unless a test sets
//   them); addresses beyond them read 0xFFFFFFFF. Register 59 holds the byte address;
//   writing 11 to register 58 reads the 32-bit word at that address (the bytes at address
//   to address + 3, the first in the low byte) into register 61 and makes register 58 show
//   busy (bit 8) for the next kFlashBusyReads reads of 58. A stuck flash shows busy for
//   ever. Other values written to 58 are stored and start nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace plat::sim {

namespace reg {
inline constexpr std::uint32_t kFlashCommand = 58;
inline constexpr std::uint32_t kFlashAddress = 59;
inline constexpr std::uint32_t kFlashData = 61;
}  // namespace reg

inline constexpr std::uint32_t kFlashReadCommand = 11;
inline constexpr std::uint32_t kFlashBusyBit = 0x100;
inline constexpr int kFlashBusyReads = 2;
inline constexpr std::size_t kFlashHeaderSize = 256;

// The value a load of bit file `type` gives register `number`: 0xB1700000, the type's low
// byte at bits 12-19 and the register number in the low 12 bits.
constexpr std::uint32_t LoadedRegisterValue(std::uint32_t type, std::uint32_t number) {
  return 0xB1700000u | ((type & 0xFFu) << 12) | (number & 0xFFFu);
}
// Whether a load changes register `number` (before the read-only ones are set aside).
constexpr bool LoadChangesRegister(std::uint32_t number) {
  return number == 17 || number == 48 || (number >= 51 && number <= 63) || (number >= 70 && number <= 125);
}

struct BitFileDescription {
  std::uint32_t driver_word0 = 0x00010004u;
  std::uint32_t driver_word1 = 0x00000001u;
  std::uint32_t length = 0x0022F3A8u;
  std::string date = "2026/01/15";
  std::string time = "10:42:07";
  std::string design = "qvb7_sim_top.ncd";
  std::string part = "6slx45tfgg484";
};

class BitFiles {
 public:
  BitFiles() { flash_.fill(0xFF); }

  std::uint32_t loaded_type() const { return loaded_type_; }
  void set_loaded_type(std::uint32_t type) { loaded_type_ = type; }
  BitFileDescription& description() { return description_; }

  // The 1028-byte record of the loaded bit file, written to `out` (at least 1028 bytes).
  void Describe(std::span<std::uint8_t> out) const;

  // The flash.
  void SetFlashHeader(std::span<const std::uint8_t> bytes);  // up to 256 bytes; the rest erased
  void SetFlashStuck(bool stuck) { stuck_ = stuck; }
  // A read command at byte address `address`: the word register 61 then holds.
  std::uint32_t StartFlashRead(std::uint32_t address);
  // The busy bit of a read of register 58 (counts the busy reads down).
  std::uint32_t TakeFlashBusy();

 private:
  std::uint32_t loaded_type_ = 0;
  BitFileDescription description_;
  std::array<std::uint8_t, kFlashHeaderSize> flash_;
  bool stuck_ = false;
  int busy_reads_ = 0;
};

}  // namespace plat::sim
