/*
 * Keeps the simulated boards and the handles opened on them, and answers the driver transport's
 * calls: finding a device, opening it, sending requests and closing it. A request goes from its
 * handle to an OpenDevice entry, from there to that entry's board and CarryOutRequest, and its
 * outcome ends in the handle's log. One mutex guards the boards, handles, process table and
 * faults; methods ending in Locked expect the caller to hold it, and the mutex is not recursive.
 * CatchUpLocked ties the boards to the virtual clock, so code that may change when a board next
 * needs waking runs it before letting the lock go. Boards are shared pointers, which lets a handle
 * outlive the removal of its board from the machine.
 */
#include "platform/sim/driver/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "platform/detail/environment.h"
#include "platform/detail/kept_for_process.h"
#include "platform/clock.h"
#include "platform/sim/driver/layout.h"
#include "platform/sync.h"

namespace plat::sim {
namespace {

// Device handles are kHandleBase + kHandleStep * n for the n-th open (n from 1): never null,
// never INVALID_HANDLE_VALUE, never reused, and far from the addresses of real objects.
constexpr std::uintptr_t kHandleBase = 0x51D00000u;
// The index grows by one per open, so the first handle is 0x51D00010 and the third 0x51D00030. The
// base value itself is never given out.
constexpr std::uintptr_t kHandleStep = 0x10u;

HANDLE HandleOfIndex(std::size_t index) {
  return reinterpret_cast<HANDLE>(kHandleBase + kHandleStep * (index + 1));
}

// Inverse of HandleOfIndex that also rejects foreign values. With three entries, 0x51D00030 gives
// n = 3 and index 2, 0x51D00038 fails the step test, and 0x51D00040 gives n = 4 and is past the
// end. The base must be refused first, because n = 0 would make n - 1 wrap around. `index` is
// written only on success.
bool IndexOfHandle(HANDLE handle, std::size_t count, std::size_t* index) {
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  if (value <= kHandleBase || (value - kHandleBase) % kHandleStep != 0) return false;
  const std::uintptr_t n = (value - kHandleBase) / kHandleStep;
  if (n > count) return false;
  *index = static_cast<std::size_t>(n - 1);
  return true;
}

// Compares without regard to the case of ASCII letters only; other bytes must match exactly. `b`
// must not be null, which Open checks before it calls.
bool SameText(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  // Both texts must end together, otherwise a mere prefix would match: "ab" against "abc" leaves
  // the loop at i = 2 with b[2] still 'c'.
  return i == a.size() && b[i] == '\0';
}

// Whether an open with (access, share) may coexist with an earlier one.
bool SharingAllows(std::uint32_t access, std::uint32_t share, std::uint32_t other_access, std::uint32_t other_share) {
  // The rule has to hold in both directions. If an earlier open has read and write access but
  // shares only reading, a later read-only open that shares both passes, while a later open that
  // also wants to write fails on the first call.
  auto allowed = [](std::uint32_t a, std::uint32_t s) {
    return ((a & GENERIC_READ) == 0 || (s & FILE_SHARE_READ) != 0) &&
           ((a & GENERIC_WRITE) == 0 || (s & FILE_SHARE_WRITE) != 0);
  };
  return allowed(access, other_share) && allowed(other_access, share);
}

// Must give the same byte order as layout::GuidBytes, since GetDeviceInterface compares the two
// arrays directly. The first three fields go low byte first, so Data1 = 0x3280A641 becomes 41 A6
// 80 32, and Data4 is copied as it lies.
layout::Bytes16 BytesOfGuid(const GUID& guid) {
  layout::Bytes16 bytes{};
  std::span<std::uint8_t> out(bytes);
  layout::Put32(out, 0, guid.Data1);
  bytes[4] = static_cast<std::uint8_t>(guid.Data2);
  bytes[5] = static_cast<std::uint8_t>(guid.Data2 >> 8);
  bytes[6] = static_cast<std::uint8_t>(guid.Data3);
  bytes[7] = static_cast<std::uint8_t>(guid.Data3 >> 8);
  for (int i = 0; i < 8; ++i) bytes[8 + i] = guid.Data4[i];
  return bytes;
}

}  // namespace

// The action runs with mutex_ held, so it must not call a public Machine method that locks; that
// includes the function a caller hands to EditBoard.
template <typename Action>
bool Machine::OnBoard(BoardKey key, Action action) {
  std::lock_guard lock(mutex_);
  const std::shared_ptr<Board> board = FindLocked(key);
  if (!board) return false;
  // What falls due by now comes first; a raster the action changes runs from now.
  const std::int64_t now = clock::NowTicks();
  // Both passes use the same `now`, so no virtual time passes between them. The second one picks
  // up whatever the action changed about the board's next wake.
  CatchUpLocked(now);
  action(*board);
  CatchUpLocked(now);
  return true;
}

// The local static makes the first call build the machine exactly once, even with several threads.
// Nothing that the constructor runs may call Get(), because re-entering that initialisation is
// undefined.
Machine& Machine::Get() {
  // Never destroyed: a card that a static object closes at exit still finds its driver.
  static Machine* const machine = detail::KeptForProcess(new Machine);
  return *machine;
}

// The boards are built before the listener is registered, so OnTime never meets a half-built
// machine.
Machine::Machine() {
  Reset();
  // The machine is never destroyed, so it listens for the whole life of the process.
  clock::AddTimeListener(&Machine::OnTime, this);
}

// Takes the lock itself, so it must not be reached on a thread that already holds mutex_.
void Machine::OnTime(void* machine, std::int64_t now) {
  auto* self = static_cast<Machine*>(machine);
  std::lock_guard lock(self->mutex_);
  self->CatchUpLocked(now);
}

void Machine::CatchUpLocked(std::int64_t now) {
  std::int64_t next = -1;
  for (const auto& board : boards_) {
    board->CatchUp(now);
    const std::int64_t due = board->NextWake();
    // A negative due time means that the board needs no wake. For boards answering 500, -1 and
    // 300, `next` goes to 500, stays there, and ends at 300.
    if (due >= 0 && (next < 0 || due < next)) next = due;
  }
  if (next == scheduled_wake_) return;
  // Only a wake still ahead is cancelled; one at or before `now` has already come due. The new
  // time is stored last, so the next call can tell whether anything changed.
  if (scheduled_wake_ > now) clock::CancelWake(scheduled_wake_);
  if (next >= 0) clock::ScheduleWake(next);
  scheduled_wake_ = next;
}

void Machine::Reset() {
  MachineConfig config;
  if (std::string text; plat::detail::EnvironmentValue(kMachineVariable, &text)) {
    std::string error;
    // Parsed into a separate object, so values read before a bad item cannot leak into the default
    // configuration.
    MachineConfig parsed;
    if (ParseMachineConfig(text.c_str(), &parsed, &error)) {
      config = parsed;
    } else {
      std::fprintf(stderr, "%s: %s; using the default machine\n", kMachineVariable, error.c_str());
    }
  }
  std::lock_guard lock(mutex_);
  BuildLocked(config);
}

bool Machine::Configure(std::string_view text, std::string* error) {
  MachineConfig config;
  std::string reason;
  // Parsing comes before the lock and the rebuild, which is why a malformed text leaves boards,
  // handles and faults untouched.
  if (!ParseMachineConfig(text, &config, &reason)) {
    if (error) *error = reason;
    return false;
  }
  std::lock_guard lock(mutex_);
  BuildLocked(config);
  return true;
}

void Machine::BuildLocked(const MachineConfig& config) {
  // Every handle closes and lets its board go: the boards are replaced, and a closed
  // handle's log needs none (a process that rebuilds the machine often would otherwise keep
  // every board it ever built).
  for (std::size_t i = 0; i < devices_.size(); ++i) {
    // The board must drop what it holds for the handle while the entry still points to it. The
    // entry itself stays in devices_, so its number is not given out again and its log remains
    // readable.
    if (devices_[i].open) devices_[i].board->DropHandle(HandleOfIndex(i));
    devices_[i].open = false;
    devices_[i].board.reset();
  }
  boards_.clear();
  request_faults_.clear();
  processes_.Clear();
  scheduled_releases_.clear();
  // Has to follow the Clear above. An owner that has ended gets no entry here, yet the loop below
  // still writes its id into the board's owner registers, which is how a board comes to be owned
  // by a dead process.
  if (config.owner_process_id != 0 && config.owner_alive) processes_.Set(config.owner_process_id, ProcessState::kAlive);
  next_serial_ = 1;
  for (std::uint32_t i = 0; i < config.board_count; ++i) {
    auto board = std::make_shared<Board>(config.board.type, next_serial_++, config.board);
    if (config.owner_process_id != 0) {
      board->Poke(reg::kOwnerProcessId, config.owner_process_id);
      board->Poke(reg::kOwnerApplication, config.owner_application);
      board->Poke(reg::kOwnerUseCount, 1);
    }
    boards_.push_back(std::move(board));
  }
}

// The new board's number is the count of boards of its type already present: with types 8, 2 and 8
// in place, another type 8 gets number 2. The serial comes from one counter for all types.
BoardKey Machine::AddBoard(const BoardSpec& spec) {
  std::lock_guard lock(mutex_);
  BoardKey key{spec.type, 0};
  for (const auto& board : boards_) {
    if (board->type() == spec.type) ++key.number;
  }
  boards_.push_back(std::make_shared<Board>(spec.type, next_serial_++, spec));
  return key;
}

std::shared_ptr<Board> Machine::FindLocked(BoardKey key) const {
  std::uint32_t number = 0;
  for (const auto& board : boards_) {
    if (board->type() != key.type) continue;
    // The counter moves only for boards of the wanted type. In the order 8, 2, 8 the key {8, 1}
    // skips the first board, ignores the second and returns the third.
    if (number++ == key.number) return board;
  }
  return nullptr;
}

// Compares object identity and not a BoardKey, because numbers shift when a board is removed while
// a handle stays with the board it was opened on.
bool Machine::PresentLocked(const Board* board) const {
  for (const auto& present : boards_) {
    if (present.get() == board) return true;
  }
  return false;
}

bool Machine::RemoveBoard(BoardKey key) {
  std::lock_guard lock(mutex_);
  const std::shared_ptr<Board> board = FindLocked(key);
  if (!board) return false;
  // Open handles still share ownership of the board. Their later requests answer
  // kErrorDeviceNotConnected, and Close still works on them.
  std::erase(boards_, board);
  return true;
}

void Machine::RemoveAllBoards() {
  std::lock_guard lock(mutex_);
  boards_.clear();
}

std::uint32_t Machine::BoardCount(std::uint32_t type) const {
  std::lock_guard lock(mutex_);
  std::uint32_t count = 0;
  for (const auto& board : boards_) {
    if (board->type() == type) ++count;
  }
  return count;
}

std::optional<DeviceInterface> Machine::Interface(BoardKey key) const {
  std::lock_guard lock(mutex_);
  const std::shared_ptr<Board> board = FindLocked(key);
  if (!board) return std::nullopt;
  return DeviceInterface{board->device_path(), board->instance_id()};
}

bool Machine::SetRegister(BoardKey key, std::uint32_t number, std::uint32_t value) {
  bool poked = false;
  // True only if the board exists and Poke accepted the register number.
  return OnBoard(key, [&](Board& board) { poked = board.Poke(number, value); }) && poked;
}

std::optional<std::uint32_t> Machine::Register(BoardKey key, std::uint32_t number) const {
  std::lock_guard lock(mutex_);
  const std::shared_ptr<Board> board = FindLocked(key);
  std::uint32_t value = 0;
  if (!board || !board->Peek(number, &value)) return std::nullopt;
  return value;
}

bool Machine::EditBoard(BoardKey key, const std::function<void(Board&)>& edit) {
  return OnBoard(key, [&](Board& board) { edit(board); });
}

bool Machine::FailOpen(BoardKey key, int count, std::uint32_t error) {
  // Board::FailOpen takes the error before the count, the reverse of this method's order. Both are
  // integers, so a swap would compile unnoticed.
  return OnBoard(key, [&](Board& board) { board.FailOpen(error, count); });
}

bool Machine::FailOpenAfter(BoardKey key, std::uint32_t successes, int count, std::uint32_t error) {
  return OnBoard(key, [&](Board& board) { board.FailOpen(error, count, successes); });
}

bool Machine::FailRegisterRead(BoardKey key, std::uint32_t number, int count, std::uint32_t error) {
  return OnBoard(key, [&](Board& board) { board.FailRead(number, error, count); });
}

bool Machine::FailRegisterWrite(BoardKey key, std::uint32_t number, int count, std::uint32_t error) {
  return OnBoard(key, [&](Board& board) { board.FailWrite(number, error, count); });
}

void Machine::RefuseRequests(std::uint32_t id, int count, std::uint32_t error) {
  std::lock_guard lock(mutex_);
  // Replaces an earlier refusal for the same Id; counts do not add up.
  request_faults_[id] = {error, count};
}

void Machine::ClearFaults() {
  std::lock_guard lock(mutex_);
  request_faults_.clear();
  for (const auto& board : boards_) board->ClearFaults();
}

bool Machine::FailDmaAfter(BoardKey key, std::uint32_t successes, int count, std::uint32_t error) {
  return OnBoard(key, [&](Board& board) { board.memory().FailDmaAfter(successes, count, error); });
}

bool Machine::Rs422Arrive(BoardKey key, std::vector<std::uint8_t> bytes, std::int64_t delay) {
  std::lock_guard lock(mutex_);
  const std::shared_ptr<Board> board = FindLocked(key);
  if (!board) return false;
  const std::int64_t now = clock::NowTicks();
  // A negative delay counts as 0. The arrival time and the catch-up use the same `now`, so bytes
  // with no delay are already due in the call below.
  board->rs422().Arrive(now + (delay > 0 ? delay : 0), std::move(bytes));
  CatchUpLocked(now);  // brings an arrival due now in, and schedules a later one
  return true;
}

bool Machine::SetRs422Present(BoardKey key, bool present) {
  return OnBoard(key, [&](Board& board) { board.rs422().set_present(present); });
}

std::vector<std::uint8_t> Machine::Rs422Sent(BoardKey key) const {
  std::lock_guard lock(mutex_);
  const std::shared_ptr<Board> board = FindLocked(key);
  return board ? board->rs422().sent() : std::vector<std::uint8_t>{};
}

std::size_t Machine::Rs422Waiting(BoardKey key) const {
  std::lock_guard lock(mutex_);
  const std::shared_ptr<Board> board = FindLocked(key);
  return board ? board->rs422().waiting() : 0;
}

bool Machine::RaiseInterrupt(BoardKey key, std::uint32_t type) {
  std::lock_guard lock(mutex_);
  const std::shared_ptr<Board> board = FindLocked(key);
  if (!board) return false;
  const std::int64_t now = clock::NowTicks();
  // Whatever was due earlier on the board happens before the raised interrupt, which keeps the two
  // in time order.
  board->CatchUp(now);
  board->interrupts().Raise(type);
  return true;
}

bool Machine::InterruptEnabled(BoardKey key, std::uint32_t type) const {
  std::lock_guard lock(mutex_);
  const std::shared_ptr<Board> board = FindLocked(key);
  return board && board->interrupts().IsEnabled(type);
}

std::size_t Machine::SubscriptionCount(BoardKey key) const {
  std::lock_guard lock(mutex_);
  const std::shared_ptr<Board> board = FindLocked(key);
  return board ? board->interrupts().SubscriptionCount(nullptr) : 0;
}

std::uint32_t Machine::ResidentFrames(BoardKey key) const {
  std::lock_guard lock(mutex_);
  const std::shared_ptr<Board> board = FindLocked(key);
  return board ? board->memory().ResidentFrames() : 0;
}

std::size_t Machine::MappedWindows(BoardKey key) const {
  std::lock_guard lock(mutex_);
  const std::shared_ptr<Board> board = FindLocked(key);
  return board ? board->memory().MappedWindows(nullptr) : 0;
}

std::vector<std::uint64_t> Machine::LockedBuffers(HANDLE handle) const {
  std::lock_guard lock(mutex_);
  const OpenDevice* device = DeviceLocked(handle);
  // The board is null once the machine has been rebuilt, since BuildLocked empties the entry; such
  // a handle reports no buffers.
  return device && device->board ? device->board->memory().LockedBuffers(handle) : std::vector<std::uint64_t>{};
}

void Machine::SetProcessAlive(std::uint32_t process_id, bool alive) {
  SetProcessState(process_id, alive ? ProcessState::kAlive : ProcessState::kGone);
}

bool Machine::IsProcessAlive(std::uint32_t process_id) const {
  std::lock_guard lock(mutex_);
  // Any state other than kGone counts as alive. Unlike ProcessStateOf, this does not apply
  // scheduled changes first.
  return processes_.StateOf(process_id, GetCurrentProcessId()) != ProcessState::kGone;
}

void Machine::SetProcessState(std::uint32_t process_id, ProcessState state) {
  std::lock_guard lock(mutex_);
  processes_.Set(process_id, state);
}

ProcessState Machine::ProcessStateOf(std::uint32_t process_id) {
  std::lock_guard lock(mutex_);
  ApplyScheduledLocked(clock::NowTicks());
  return processes_.StateOf(process_id, GetCurrentProcessId());
}

void Machine::ScheduleProcessState(std::uint32_t process_id, ProcessState state, std::int64_t at) {
  std::lock_guard lock(mutex_);
  processes_.Schedule(process_id, state, at);
}

bool Machine::ScheduleOwnerRelease(BoardKey key, std::int64_t at) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Board> board = FindLocked(key);
  if (!board) return false;
  // Holds the board itself and not its key, so removing another board before `at` cannot redirect
  // the release.
  scheduled_releases_.push_back({std::move(board), at});
  return true;
}

// Runs from ProcessStateOf and IoControl, not from the clock listener, so a due change takes
// effect when one of those next looks.
void Machine::ApplyScheduledLocked(std::int64_t now) {
  processes_.ApplyDue(now);
  std::erase_if(scheduled_releases_, [now](const ScheduledRelease& release) {
    // A release is due at its exact time: with at = 100 it stays at now = 99, and is carried out
    // and erased at now = 100.
    if (release.at > now) return false;
    release.board->Poke(reg::kOwnerProcessId, 0);
    release.board->Poke(reg::kOwnerApplication, 0);
    release.board->Poke(reg::kOwnerUseCount, 0);
    return true;
  });
}

// Returns closed entries too, so callers that need an open handle must test `open`. The pointer is
// good only while the lock is held, because an Open may move the vector's elements.
Machine::OpenDevice* Machine::DeviceLocked(HANDLE handle) {
  std::size_t index = 0;
  return IndexOfHandle(handle, devices_.size(), &index) ? &devices_[index] : nullptr;
}

const Machine::OpenDevice* Machine::DeviceLocked(HANDLE handle) const {
  std::size_t index = 0;
  return IndexOfHandle(handle, devices_.size(), &index) ? &devices_[index] : nullptr;
}

std::vector<LoggedRequest> Machine::Log(HANDLE handle) const {
  std::lock_guard lock(mutex_);
  const OpenDevice* device = DeviceLocked(handle);
  return device ? device->log : std::vector<LoggedRequest>{};
}

std::vector<HANDLE> Machine::Handles(BoardKey key) const {
  std::lock_guard lock(mutex_);
  std::vector<HANDLE> handles;
  const std::shared_ptr<Board> board = FindLocked(key);
  if (!board) return handles;
  for (std::size_t i = 0; i < devices_.size(); ++i) {
    // Closed handles are included, as Close leaves the board pointer in place; only a rebuild
    // clears it.
    if (devices_[i].board == board) handles.push_back(HandleOfIndex(i));
  }
  return handles;
}

std::vector<LoggedRequest> Machine::BoardLog(BoardKey key) const {
  std::lock_guard lock(mutex_);
  std::vector<LoggedRequest> log;
  const std::shared_ptr<Board> board = FindLocked(key);
  if (!board) return log;
  for (const OpenDevice& device : devices_) {
    if (device.board == board) log.insert(log.end(), device.log.begin(), device.log.end());
  }
  // Each handle's log is in order by itself, but they are appended one after another. The sequence
  // numbers come from one counter for the whole machine, so logs 1, 3 and 2 merge into 1, 2, 3.
  std::sort(log.begin(), log.end(),
            [](const LoggedRequest& a, const LoggedRequest& b) { return a.sequence < b.sequence; });
  return log;
}

std::uint32_t Machine::OpenHandleCount() const {
  std::lock_guard lock(mutex_);
  std::uint32_t count = 0;
  for (const OpenDevice& device : devices_) {
    if (device.open) ++count;
  }
  return count;
}

void Machine::SetLogging(bool on) {
  std::lock_guard lock(mutex_);
  logging_ = on;
}

void Machine::ClearLogs() {
  std::lock_guard lock(mutex_);
  for (OpenDevice& device : devices_) device.log.clear();
}

DriverAnswer Machine::GetDeviceInterface(const GUID& interface_class, std::uint32_t member_index,
                                         DeviceInterface* device) {
  if (device == nullptr) return {false, kErrorInvalidParameter};
  std::lock_guard lock(mutex_);
  const layout::Bytes16 wanted = BytesOfGuid(interface_class);
  const layout::BoardTypeInfo* type = nullptr;
  for (const layout::BoardTypeInfo& info : layout::kBoardTypes) {
    if (info.interface_guid == wanted) type = &info;
  }
  if (type == nullptr) return {false, kErrorNoMoreItems};
  // The member index is used directly as the board number. A caller counting up from 0 with one
  // board of the type gets it at 0 and kErrorNoMoreItems at 1, which ends the enumeration.
  const std::shared_ptr<Board> board = FindLocked({type->type, member_index});
  if (!board) return {false, kErrorNoMoreItems};
  device->device_path = board->device_path();
  device->instance_id = board->instance_id();
  return {true, 0};
}

HANDLE Machine::Open(const char* device_path, std::uint32_t access, std::uint32_t share, std::uint32_t flags,
                     std::uint32_t* error) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Board> board;
  if (device_path != nullptr) {
    for (const auto& present : boards_) {
      if (SameText(present->device_path(), device_path)) board = present;
    }
  }
  if (!board) {
    *error = kErrorFileNotFound;
    return INVALID_HANDLE_VALUE;
  }
  // Asked before the sharing check, so an injected fault answers even when the open would also
  // have been a sharing violation. `error` is written only on failure and must not be null.
  if (const std::uint32_t fault = board->TakeOpenFault(); fault != 0) {
    *error = fault;
    return INVALID_HANDLE_VALUE;
  }
  for (const OpenDevice& other : devices_) {
    if (other.open && other.board == board && !SharingAllows(access, share, other.access, other.share)) {
      *error = kErrorSharingViolation;
      return INVALID_HANDLE_VALUE;
    }
  }
  // Entries are only ever appended, which makes the position a lasting handle number.
  devices_.push_back(OpenDevice{board, access, share, flags, true, {}});
  return HandleOfIndex(devices_.size() - 1);
}

DriverAnswer Machine::IoControl(HANDLE handle, std::uint32_t control_code, const void* in, std::uint32_t in_size,
                                void* out, std::uint32_t out_size, std::uint32_t* bytes_returned) {
  // Cleared before any check, so every failing path reports 0 bytes.
  if (bytes_returned) *bytes_returned = 0;
  std::lock_guard lock(mutex_);
  OpenDevice* device = DeviceLocked(handle);
  if (device == nullptr || !device->open) return {false, kErrorInvalidHandle};

  LoggedRequest entry;
  entry.handle = handle;
  entry.control_code = control_code;
  entry.in_size = in_size;
  entry.out_size = out_size;
  RequestOutcome outcome;
  // A null buffer is acceptable only with size 0. This refusal is still logged, but without the
  // request's bytes.
  if ((in == nullptr && in_size != 0) || (out == nullptr && out_size != 0)) {
    outcome = {false, kErrorInvalidParameter, 0};
  } else {
    const std::span<const std::uint8_t> request(static_cast<const std::uint8_t*>(in), in_size);
    const std::span<std::uint8_t> answer(static_cast<std::uint8_t*>(out), out_size);
    if (!PresentLocked(device->board.get())) {
      // This path does not reach CarryOutRequest, so the request's bytes are put into the log
      // entry here.
      entry.bytes.assign(request.begin(), request.end());
      outcome = {false, kErrorDeviceNotConnected, 0};
    } else {
      const std::int64_t now = clock::NowTicks();
      // Owner releases due by now must come before the request, so that a read of the owner
      // registers sees them already cleared.
      ApplyScheduledLocked(now);
      outcome = CarryOutRequest(*device->board, control_code, request, answer, request_faults_, entry, now);
      CatchUpLocked(now);  // the request may have changed which interrupts signal events
    }
  }
  // Counts on even while logging is off, so entries logged later still sort after earlier ones.
  entry.sequence = ++sequence_;
  entry.result = outcome.ok;
  entry.error = outcome.error;
  if (logging_) device->log.push_back(std::move(entry));
  if (outcome.ok && bytes_returned) *bytes_returned = outcome.bytes_returned;
  return {outcome.ok, outcome.error};
}

DriverAnswer Machine::Close(HANDLE handle) {
  std::lock_guard lock(mutex_);
  OpenDevice* device = DeviceLocked(handle);
  if (device == nullptr || !device->open) return {false, kErrorInvalidHandle};
  device->open = false;
  // Reached for a removed board too, since the entry keeps it alive. The catch-up that follows
  // recomputes the wake, which the dropped handle may have been the only reason for.
  device->board->DropHandle(handle);
  CatchUpLocked(clock::NowTicks());
  return {true, 0};
}

}  // namespace plat::sim
