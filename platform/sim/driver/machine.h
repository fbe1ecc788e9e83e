// The simulated machine behind the kernel-driver transport (platform/driver.h) of every
// build that links the simulator: boards by type, the handles opened on them with a log of
// every request per handle, and the faults a test injects.
//
// The simulator's choices where the driver's contract leaves room:
// - Boards of one type are enumerated in the order they were added; a board's number is
//   its position among the present boards of its type (removing one renumbers the later
//   ones). Each board has a serial, 1, 2, ... in the order of adding over all types.
// - Default device path "\\?\pci#ven_1a55&dev_dbNN&subsys_TTTT1a55&rev_01#4&2c3e5a7&0&SSe0#{guid}"
//   and instance id "PCI\VEN_1A55&DEV_DBNN&SUBSYS_TTTT1A55&REV_01\4&2C3E5A7&0&SSE0", NN two
//   digits (the board's serial unless given), TTTT the board type, SS the serial, in hex.
// - Device handles are numbers that are never reused; a closed handle keeps its log. Every
//   request completes at once, on handles opened for overlapped input and output too.
// - Opens follow the sharing rule of files: an open fails with ERROR_SHARING_VIOLATION when
//   its access is not shared by an earlier open of the board, or an earlier open's access
//   is not shared by it.
// - Requests are checked in this order, and the first failing check answers: handle not
//   open (ERROR_INVALID_HANDLE, not logged); a null buffer with a size
//   (ERROR_INVALID_PARAMETER); board removed (ERROR_DEVICE_NOT_CONNECTED); record shorter
//   than a head (ERROR_INSUFFICIENT_BUFFER); control code not taken by the board type
//   (ERROR_INVALID_FUNCTION), or a direct code of another Id than the head's
//   (ERROR_INVALID_PARAMETER); property set not the board type's interface GUID
//   (ERROR_SET_NOT_FOUND); unknown Id (ERROR_NOT_FOUND); flags other than the Id's get or
//   set (ERROR_INVALID_PARAMETER); record or answer buffer smaller than the Id's
//   (ERROR_INSUFFICIENT_BUFFER) or larger (ERROR_INVALID_PARAMETER); an injected refusal;
//   a byte that no field of the record names is not 0 (ERROR_INVALID_PARAMETER); an injected
//   refusal; then the request itself. Known Ids that are not modelled yet answer
//   ERROR_NOT_SUPPORTED. A refused request writes nothing to the answer buffer and returns
//   0 bytes.
// - Interrupts and events (Ids 3, 4, 11): see interrupts.h and raster.h. The machine listens
//   to the virtual clock for its whole life and keeps one wake scheduled at a time: the next
//   vertical interrupt of any board that would signal an event.
// - Memory windows, frame memory and DMA (Ids 2, 5): see frame_memory.h.
// - Registers: hardware 0 to 4095 and virtual 10000 to 10999 exist, any other number, a
//   shift above 31 and a read whose value field is not 0 are refused
//   (ERROR_INVALID_PARAMETER). Registers 18, 21, 22, 50, 54, 55, 232, 10002 and 10273 are
//   read-only: writes succeed and change nothing; 18 and 21 bit 23 follow the virtual clock
//   (timing.h). Virtual 10055 (use count) merges a write into the
//   count by the mask-and-shift rule, then adds one for a merged 1 and otherwise takes the
//   merged value; 10056 takes one use away for
//   a written 1 (never below 0); 10186 clears owner process id and application code when
//   the written process id is the owner's; 10056 and 10186 read as 0. Every other register
//   stores what is written, by the mask-and-shift rule; the
//   bit-file load (10050) and the flash (58, 59, 61) act as bitfile.h says, the serial port
//   (70 to 72) as rs422.h says. Tests set the registers the driver reports (10121, 10169,
//   10269, 10273, 10367, ...) with SetRegister.
// - Reset values: register 0 = 1080i 59.94 (0x4), registers 22, 232, 10273 and 29 bit 17 =
//   the inputs' signals (input.h; 1080i 59.94 on input 1: 22 = 0x44, 10273 = 2), register 14
//   = 0x08001000 (timing.h), register 50 = the board ID (default
//   0x10294700), register 54 = 0x5E000000 | serial, 10002 = the driver word (default 0x2000,
//   a driver that takes the newer event requests), everything else 0.
//
// The environment variable VYX_SIM chooses the machine that Reset() builds (and that a
// process starts with), as items "key=value" separated by commas, semicolons or blanks:
//   boards=N           N boards (0 to 16, default 1) of the type below
//   type=T             their board type: 2, 4, 8 (default) or 256
//   boardid=ID         their board ID (register 50), decimal or 0x hex
//   driverword=W       their driver word (virtual register 10002)
//   signal=S           the signal on input 1: "none" or a name of input.cpp's table
//                      ("1080i59.94", the default; "720p59.94", "1080p50a", "2Kpsf24", ...)
//   signal2=S          the signal on input 2 (default none)
//   format=S           the board runs the format S (register 0, and 10260 for a segmented
//                      frame) and input 1 shows it: a signal name as for signal=
//   level=L            input 1's 3G level, A, B or none, whatever the signal's name implies
//   owner=PID[:CODE]   owned by process PID under the four-character application code
//                      CODE (default "8BIM"), with a use count of 1; the process lives
//                      for the machine's life, so the board stays owned
//   deadowner=PID[:CODE]  the same, but the owner process has ended
// for example VYX_SIM="boards=0" (no board) or VYX_SIM="owner=1234". A text with an unknown
// key or a bad value leaves the default machine and reports the reason on standard error.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/driver.h"
#include "platform/sim/driver/board.h"
#include "platform/sim/driver/errors.h"
#include "platform/sim/driver/processes.h"
#include "platform/sim/driver/requests.h"

namespace plat::sim {

inline constexpr const char* kMachineVariable = "VYX_SIM";

// A board by its type and its number within the type (the device-interface member index).
struct BoardKey {
  std::uint32_t type = 8;
  std::uint32_t number = 0;
};

// The machine a configuration text describes (see VYX_SIM above).
struct MachineConfig {
  std::uint32_t board_count = 1;
  BoardSpec board;
  std::uint32_t owner_process_id = 0;
  std::uint32_t owner_application = 0;
  bool owner_alive = true;
};

// Parses a VYX_SIM text; false with the reason in `error` when it is malformed.
bool ParseMachineConfig(std::string_view text, MachineConfig* config, std::string* error);

// Answer of a transport call: success, or the system error to set.
struct DriverAnswer {
  bool ok = false;
  std::uint32_t error = 0;
};

class Machine {
 public:
  // The process's one machine, built on first use as Reset() builds it.
  static Machine& Get();

  // The machine VYX_SIM describes, or the default one (one type-8 board with a signal) when
  // it is not set or malformed. Both close every handle (their logs stay readable), clear
  // the request refusals and the live processes; logging is left as it is.
  void Reset();
  // The machine `text` describes; false (and nothing changed) when it is malformed.
  bool Configure(std::string_view text, std::string* error = nullptr);

  // Boards.
  BoardKey AddBoard(const BoardSpec& spec);
  bool RemoveBoard(BoardKey key);
  void RemoveAllBoards();
  std::uint32_t BoardCount(std::uint32_t type) const;
  std::optional<DeviceInterface> Interface(BoardKey key) const;

  // Registers without a request: no side effects, no faults, read-only ones included.
  bool SetRegister(BoardKey key, std::uint32_t number, std::uint32_t value);
  std::optional<std::uint32_t> Register(BoardKey key, std::uint32_t number) const;
  // Changes the simulated world of one board under the machine's lock: its input signals,
  // bit files and flash, line counter (Board's models). False when there is no such board.
  bool EditBoard(BoardKey key, const std::function<void(Board&)>& edit);

  // Faults. `count` operations fail (below 0: every one until ClearFaults); false when the
  // board does not exist.
  bool FailOpen(BoardKey key, int count = 1, std::uint32_t error = kErrorAccessDenied);
  // The same after `successes` more opens of the board have succeeded.
  bool FailOpenAfter(BoardKey key, std::uint32_t successes, int count = 1, std::uint32_t error = kErrorAccessDenied);
  bool FailRegisterRead(BoardKey key, std::uint32_t number, int count = 1, std::uint32_t error = kErrorGenFailure);
  bool FailRegisterWrite(BoardKey key, std::uint32_t number, int count = 1, std::uint32_t error = kErrorGenFailure);
  // Well-formed requests of property Id `id` are refused on every board.
  void RefuseRequests(std::uint32_t id, int count = 1, std::uint32_t error = kErrorGenFailure);
  void ClearFaults();

  // Fails DMAs of the board (Id 5): after `successes` more that pass the checks, the next
  // `count` answer `error` and move nothing (frame_memory.h).
  bool FailDmaAfter(BoardKey key, std::uint32_t successes, int count = 1, std::uint32_t error = kErrorGenFailure);

  // The RS-422 port (rs422.h): `bytes` arrive `delay` ticks of the virtual clock from now (0:
  // at once), raising interrupt 15; whether the board has the port; the bytes it has sent;
  // the received bytes still waiting. False (empty) when there is no such board.
  bool Rs422Arrive(BoardKey key, std::vector<std::uint8_t> bytes, std::int64_t delay = 0);
  bool SetRs422Present(BoardKey key, bool present);
  std::vector<std::uint8_t> Rs422Sent(BoardKey key) const;
  std::size_t Rs422Waiting(BoardKey key) const;

  // Interrupts: raises `type` on the board at once (counted and signalled when enabled);
  // false when the board does not exist.
  bool RaiseInterrupt(BoardKey key, std::uint32_t type);
  bool InterruptEnabled(BoardKey key, std::uint32_t type) const;
  // Subscriptions held on the board, of every handle.
  std::size_t SubscriptionCount(BoardKey key) const;
  // Frame memory: frames that hold memory; windows mapped on the board (every handle); the
  // host buffers a handle keeps locked.
  std::uint32_t ResidentFrames(BoardKey key) const;
  std::size_t MappedWindows(BoardKey key) const;
  std::vector<std::uint64_t> LockedBuffers(HANDLE handle) const;

  // Processes of the simulated world, for the system's test whether a board's owner lives
  // (the simulator's stand-in for opening a process by id asks here): the calling process
  // and those marked alive live; every other id belongs to no running process
  // (processes.h).
  void SetProcessAlive(std::uint32_t process_id, bool alive);
  bool IsProcessAlive(std::uint32_t process_id) const;
  void SetProcessState(std::uint32_t process_id, ProcessState state);
  // Applies the scheduled changes due by now first.
  ProcessState ProcessStateOf(std::uint32_t process_id);
  // At virtual time `at` the process takes `state` (kGone: it ends).
  void ScheduleProcessState(std::uint32_t process_id, ProcessState state, std::int64_t at);
  // At virtual time `at` the board's owner releases it, as its last release would: owner
  // process id, application code and use count become 0. False when there is no such board.
  bool ScheduleOwnerRelease(BoardKey key, std::int64_t at);

  // Handles and their logs.
  std::vector<LoggedRequest> Log(HANDLE handle) const;  // empty for a handle never opened
  std::vector<HANDLE> Handles(BoardKey key) const;      // every handle opened on the board, in order
  // The requests of every handle opened on the board, in the order they came.
  std::vector<LoggedRequest> BoardLog(BoardKey key) const;
  std::uint32_t OpenHandleCount() const;
  void ClearLogs();
  // Logging is on from the start; benchmarks that send millions of requests turn it off.
  void SetLogging(bool on);

  // The transport (platform/driver.h) lands here.
  DriverAnswer GetDeviceInterface(const GUID& interface_class, std::uint32_t member_index, DeviceInterface* device);
  HANDLE Open(const char* device_path, std::uint32_t access, std::uint32_t share, std::uint32_t flags,
              std::uint32_t* error);
  DriverAnswer IoControl(HANDLE handle, std::uint32_t control_code, const void* in, std::uint32_t in_size,
                         void* out, std::uint32_t out_size, std::uint32_t* bytes_returned);
  DriverAnswer Close(HANDLE handle);

 private:
  struct OpenDevice {
    std::shared_ptr<Board> board;
    std::uint32_t access = 0;
    std::uint32_t share = 0;
    std::uint32_t flags = 0;
    bool open = true;
    std::vector<LoggedRequest> log;
  };

  Machine();
  void BuildLocked(const MachineConfig& config);
  static void OnTime(void* machine, std::int64_t now);
  // Brings every present board up to `now` and schedules the next wake that some board needs.
  void CatchUpLocked(std::int64_t now);
  std::shared_ptr<Board> FindLocked(BoardKey key) const;
  // Runs `action` on the board under the lock; false when there is no such board.
  template <typename Action>
  bool OnBoard(BoardKey key, Action action);
  bool PresentLocked(const Board* board) const;
  OpenDevice* DeviceLocked(HANDLE handle);
  const OpenDevice* DeviceLocked(HANDLE handle) const;

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Board>> boards_;  // present boards, in the order added
  std::uint32_t next_serial_ = 1;
  std::vector<OpenDevice> devices_;  // by handle number - 1
  ProcessTable processes_;
  struct ScheduledRelease {
    std::shared_ptr<Board> board;
    std::int64_t at;
  };
  std::vector<ScheduledRelease> scheduled_releases_;
  // Applies the process changes and owner releases due at `now`.
  void ApplyScheduledLocked(std::int64_t now);
  RequestFaults request_faults_;
  bool logging_ = true;
  std::uint64_t sequence_ = 0;
  std::int64_t scheduled_wake_ = -1;  // the one wake the machine has asked for, -1 none
};

}  // namespace plat::sim
