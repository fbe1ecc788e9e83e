// The simulated card's video inputs: the signal on each of its two inputs and the registers
// in which the card's receivers report it.
//
// The simulator's choices:
// - A signal is named by the card's video-format code (the code the driver puts into virtual
//   register 10273 for input 1) and a 3G level: none, level A (the direct mapping of
//   1080p 50 to 60) or level B (the dual-stream mapping). The receiver reports what it sees
//   on the wire, not the code: a segmented-frame signal looks interlaced (progressive bit
//   0), and so does a level-B signal.
// - Register 22 (input status): input 1 rate bits 0-2 with bit 28 as rate bit 3, raster code
//   bits 4-6 with bit 30 as bit 3, progressive bit 7; input 2 the same at bits 8-10 and 29,
//   12-14 and 31, 15. Raster codes: 1 525, 2 625, 3 720, 4 1080, 8 2048-wide 1080, 9 2048 x
//   1556; 0 when there is no signal.
// - Register 232 (3G status): bit 0 input 1 carries a 3G signal, bit 1 it is level B (its
//   second stream is present), bit 8 input 2 carries a 3G signal.
// - Register 29 bit 17: input 1's signal carries RP188 timecode. The other bits of 29 are
//   the card's ordinary register; a write keeps bit 17 as the signal makes it.
// - Registers 22, 232 and 10273 are read-only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace plat::sim {

namespace reg {
inline constexpr std::uint32_t kRp188InOut1 = 29;
inline constexpr std::uint32_t kInputVideoFormat = 10273;
}  // namespace reg

inline constexpr std::uint32_t kRp188PresentBit = 1u << 17;

enum class Level3G : std::uint32_t { kNone = 0, kA = 1, kB = 2 };

struct InputSignal {
  std::uint32_t format = 0;  // the card's video-format code; 0: no signal
  Level3G level = Level3G::kNone;
  bool timecode = true;  // carries RP188 timecode (input 1 only reports it)

  bool present() const { return format != 0; }
};

// What the receivers show of the two inputs.
struct InputRegisters {
  std::uint32_t status = 0;        // register 22
  std::uint32_t status_3g = 0;     // register 232
  std::uint32_t video_format = 0;  // virtual register 10273
  bool timecode = false;           // register 29 bit 17
};

// How a receiver sees a signal: rate code, raster code and progressive bit.
struct WireFormat {
  std::uint32_t format;
  const char* name;  // the name the machine text uses
  std::uint32_t rate;
  std::uint32_t raster;
  bool progressive;
  Level3G level;  // the level a signal of this name has
};

// Every signal a receiver recognises, in a fixed order.
std::span<const WireFormat> WireFormats();
// The signals a receiver recognises; nullptr for a code it does not (the registers then
// show no signal on that input while 10273 still names the code).
const WireFormat* FindWireFormat(std::uint32_t format);
// The signal a machine text names ("1080i59.94", "1080p50a", "2Kpsf24", ...).
std::optional<InputSignal> SignalByName(std::string_view name);

// A board running a format and an input showing it: register 0 (rate bits 0-2 with bit 22
// as bit 3, geometry bits 3-6, standard bits 7-9, dual-link bit 15 for the level-B
// formats) and virtual register 10260 (1 for every picture that is not interlaced).
struct BoardFormat {
  InputSignal signal;
  std::uint32_t global_control = 0;
  std::uint32_t progressive_picture = 0;
};
inline constexpr std::uint32_t kProgressivePictureRegister = 10260;
// The board format a machine text names with the signal's names; nullopt for "none" and
// unknown names.
std::optional<BoardFormat> BoardFormatByName(std::string_view name);

InputRegisters EncodeInputs(const InputSignal& input1, const InputSignal& input2);

// The signal of the default machine: 1080i 59.94 on input 1.
inline constexpr InputSignal kSignal1080i5994 = {2, Level3G::kNone, true};

}  // namespace plat::sim
