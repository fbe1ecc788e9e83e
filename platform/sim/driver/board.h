// One simulated board: its identity (type, device path, instance id), its hardware register
// file and the driver's virtual registers, kept per board, with the side effects that the
// driver gives some of them. Request decoding lives in the dispatcher; this is the state
// the requests act on.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/sim/driver/bitfile.h"
#include "platform/sim/driver/input.h"
#include "platform/sim/driver/timing.h"
#include "platform/sim/driver/frame_memory.h"
#include "platform/sim/driver/frame_ring.h"
#include "platform/sim/driver/interrupts.h"
#include "platform/sim/driver/raster.h"
#include "platform/sim/driver/rs422.h"

namespace plat::sim {

// Register numbers the simulator gives a meaning to.
namespace reg {
inline constexpr std::uint32_t kGlobalControl = 0;
inline constexpr std::uint32_t kCh1Control = 1;
inline constexpr std::uint32_t kLineCount = 18;
inline constexpr std::uint32_t kStatus = 21;
inline constexpr std::uint32_t kInputStatus = 22;
inline constexpr std::uint32_t kBoardId = 50;
inline constexpr std::uint32_t kBoardValueLow = 54;
inline constexpr std::uint32_t kBoardValueHigh = 55;
inline constexpr std::uint32_t kInput3GStatus = 232;

inline constexpr std::uint32_t kFirstVirtual = 10000;
inline constexpr std::uint32_t kDriverWord = 10002;
inline constexpr std::uint32_t kLoadBitFile = 10050;
inline constexpr std::uint32_t kOwnerUseCount = 10055;
inline constexpr std::uint32_t kReleaseOneUse = 10056;
inline constexpr std::uint32_t kOwnerProcessId = 10184;
inline constexpr std::uint32_t kOwnerApplication = 10185;
inline constexpr std::uint32_t kForceRelease = 10186;
inline constexpr std::uint32_t kProgressivePicture = 10260;
inline constexpr std::uint32_t kControlMode = 10270;
inline constexpr std::uint32_t kPciDeviceNumber = 10371;
inline constexpr std::uint32_t kBoardInUse = 10374;
}  // namespace reg

// Hardware registers 0 to kHardwareRegisterCount - 1 and virtual registers kFirstVirtual to
// kFirstVirtual + kVirtualRegisterCount - 1 exist; the driver refuses any other number.
inline constexpr std::uint32_t kHardwareRegisterCount = 4096;
inline constexpr std::uint32_t kVirtualRegisterCount = 1000;

// The board a default machine holds: a MERVA 3G, driver word of a current driver.
inline constexpr std::uint32_t kDefaultBoardId = 0x10294700u;
inline constexpr std::uint32_t kDefaultDriverWord = 0x00002000u;
// Register 0 of a board running 1080i 59.94: standard 0 (1080i), geometry 0, rate 4 (29.97
// frames).
inline constexpr std::uint32_t kDefaultGlobalControl = 0x00000004u;

// What an added board starts with; fields left empty get defaults from the machine.
struct BoardSpec {
  std::uint32_t type = 8;
  std::uint32_t board_id = kDefaultBoardId;
  std::uint32_t driver_word = kDefaultDriverWord;
  InputSignal input1 = kSignal1080i5994;  // the signals on the two inputs (input.h)
  InputSignal input2 = {};
  std::uint32_t global_control = kDefaultGlobalControl;  // register 0
  std::uint32_t progressive_picture = 0;                 // virtual register 10260
  std::string device_path;  // default: a path naming the type and the board's serial
  std::string instance_id;  // default: a PCI instance id with "DB" and the two digits below
  std::string pci_device;   // two digits after "DB"; default: the board's serial, 01 upwards
  bool instance_id_unavailable = false;  // the configuration manager cannot name the device
};

// A fault that fails the next `count` operations with `error`; a count below 0 fails every
// one until it is cleared.
struct CountedFault {
  std::uint32_t error = 0;
  int count = 0;
  // True, with the error, when this operation is to fail; counts the fault down.
  bool Take(std::uint32_t* error_out) {
    if (count == 0) return false;
    if (count > 0) --count;
    *error_out = error;
    return true;
  }
};

// Result of a register access: success, or the system error the driver answers.
struct RegisterResult {
  bool ok = true;
  std::uint32_t error = 0;
  std::uint32_t value = 0;  // the value a read answers
};

class Board {
 public:
  Board(std::uint32_t type, std::uint32_t serial, const BoardSpec& spec);

  std::uint32_t type() const { return type_; }
  std::uint32_t serial() const { return serial_; }  // 1, 2, ... in the order boards were added
  const std::string& device_path() const { return device_path_; }
  // Empty when the configuration manager cannot name the device.
  const std::string& instance_id() const { return instance_id_; }

  static bool RegisterExists(std::uint32_t number);
  static bool IsVirtual(std::uint32_t number) { return number >= reg::kFirstVirtual; }

  // The driver's register request: (register & mask) >> shift; a write changes only the
  // masked bits, to (value << shift) & mask. Refuses unknown numbers, shifts above 31 and
  // the injected faults.
  RegisterResult Read(std::uint32_t number, std::uint32_t mask, std::uint32_t shift);
  RegisterResult Write(std::uint32_t number, std::uint32_t value, std::uint32_t mask, std::uint32_t shift);

  // Direct access for tests and the machine's configuration: no side effects, no faults,
  // read-only registers included. False for a number that does not exist.
  bool Poke(std::uint32_t number, std::uint32_t value);
  bool Peek(std::uint32_t number, std::uint32_t* value) const;

  // Faults (see CountedFault): reads or writes of one register, opens of the board.
  void FailRead(std::uint32_t number, std::uint32_t error, int count);
  void FailWrite(std::uint32_t number, std::uint32_t error, int count);
  void ClearFaults();

  // After `successes` more opens, the next `count` fail with `error`.
  void FailOpen(std::uint32_t error, int count, std::uint32_t successes = 0) {
    open_fault_ = {error, count};
    open_fault_skip_ = successes;
  }
  // The error an open answers now, or 0; counts the fault down.
  std::uint32_t TakeOpenFault();

  // The signal on input 0 (input 1) or 1 (input 2); the receivers' registers follow it.
  void SetInputSignal(std::uint32_t input, const InputSignal& signal);
  // Bit files and the configuration flash (bitfile.h); the line counter (timing.h).
  BitFiles& bit_files() { return bit_files_; }
  LineCounter& line_counter() { return line_counter_; }

  // The interrupt raster register 0 gives now (raster.h).
  Raster CurrentRaster() const;
  // Interrupts (Ids 3, 4, 11), brought up to `now` by CatchUp.
  Interrupts& interrupts() { return interrupts_; }
  const Interrupts& interrupts() const { return interrupts_; }
  // Also lets the serial port's bytes due by `now` arrive, each arrival raising interrupt 15,
  // and runs the frame rings' ticks due by `now`.
  void CatchUp(std::int64_t now);
  // The earliest time, after those caught up, at which the board needs a wake; -1 none.
  std::int64_t NextWake() const;
  // Frame memory, memory windows and DMA (Ids 2, 5).
  FrameMemory& memory() { return memory_; }
  const FrameMemory& memory() const { return memory_; }
  // The RS-422 port (rs422.h).
  Rs422Port& rs422() { return rs422_; }
  const Rs422Port& rs422() const { return rs422_; }
  // Forgets what a closed device handle subscribed, mapped and locked.
  void DropHandle(void* device) {
    interrupts_.DropHandle(device);
    memory_.DropHandle(device);
  }

  // The frame ring per channel spec (Ids 6 to 9, 12, 14 to 16, 18; frame_ring.h) and what
  // its ticks bring (ring_requests.cpp): the programmed raster's frame period and whether
  // each input shows it.
  FrameRings& frame_rings() { return rings_; }
  const FrameRings& frame_rings() const { return rings_; }
  TickSource RingTickSource() const;
  // The signal on input 0 or 1.
  const InputSignal& input_signal(std::uint32_t input) const { return inputs_[input & 1]; }

 private:
  std::uint32_t& Cell(std::uint32_t number);
  static bool IsReadOnly(std::uint32_t number);
  // The virtual registers that act when written instead of storing (use count, release,
  // forced release, bit-file load). `written` is (value << shift) & mask: 10056 and 10186
  // read as 0, so it is also their merged value; the use count merges it into the count.
  bool WriteCommand(std::uint32_t number, std::uint32_t written, std::uint32_t mask);

  std::uint32_t type_;
  std::uint32_t serial_;
  std::string device_path_;
  std::string instance_id_;
  std::vector<std::uint32_t> hardware_;
  std::vector<std::uint32_t> virtual_;
  // The receivers' registers as the inputs' signals make them; the timecode bit of 29 alone
  // (what a write of 29 keeps).
  void ShowInputs();
  void ShowTimecode();
  void LoadBitFile(std::uint32_t type);

  InputSignal inputs_[2];
  BitFiles bit_files_;
  LineCounter line_counter_;
  std::map<std::uint32_t, CountedFault> read_faults_;
  std::map<std::uint32_t, CountedFault> write_faults_;
  CountedFault open_fault_;
  std::uint32_t open_fault_skip_ = 0;
  Interrupts interrupts_;
  FrameMemory memory_;
  Rs422Port rs422_;
  FrameRings rings_;
};

}  // namespace plat::sim
