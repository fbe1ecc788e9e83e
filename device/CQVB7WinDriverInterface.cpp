/*
 * Opens a board through its device interface or on a named host, and turns the local operations
 * into records that Send stamps with the interface GUID, Id and direction and hands to the driver.
 * Open has to come first: it sets the device handle, GUID and board type Send relies on, and reads
 * the board ID that frame-buffer mapping falls back on. Register access and WaitForInterrupt pick
 * the base's remote form when IsRemote holds. Subscribed events, locked buffers and mapped windows
 * are kept in members, so that Close can give them back while the device handle still works.
 */
#include "device/CQVB7WinDriverInterface.h"

#include <cstring>

#include "device/QVB7Register.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/ui.h"

namespace {

// Boards whose first two frame-buffer pointers both take the mapped address, and whose third
// lies at the board's frame-buffer offset.
constexpr std::uint32_t kSplitFrameBufferBoards[] = {0x00000000u, 0x10113800u, 0x10113801u, 0x10114400u,
                                                     0x10128600u, 0x10160100u, 0x10160200u};

// The whole 32-bit ID has to match. ID 0 is on the list, while 0xFFFFFFFF, which a failed read in
// Open leaves behind, is not and so counts as not split.
bool HasSplitFrameBuffers(std::uint32_t board_id) {
  for (std::uint32_t id : kSplitFrameBufferBoards) {
    if (id == board_id) return true;
  }
  return false;
}

// The interrupt types whose events Close unsubscribes, in this order.
constexpr std::uint32_t kUnsubscribeOrder[] = {0, 2, 3, 24, 25, 11, 4, 5, 6, 14, 15, 28, 7, 8, 9, 10};

// Addresses travel in the records as 64-bit values whatever the pointer size of the process; this
// and ValueOf are the two directions of that conversion.
void* AddressOf(std::uint64_t value) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(value)); }
std::uint64_t ValueOf(const void* address) { return reinterpret_cast<std::uintptr_t>(address); }

}  // namespace

CQVB7WinDriverInterface::CQVB7WinDriverInterface() = default;

CQVB7WinDriverInterface::~CQVB7WinDriverInterface() = default;

// Only the first "DB" is looked at, with case respected. "DB07" gives 0xDB00 + 7 = 0xDB07, while
// "DB00", "DB12" and a code cut short by the end of the string give 0.
std::uint32_t CQVB7WinDriverInterface::PciDeviceNumberOf(const std::string& instance_id) {
  const std::size_t at = instance_id.find("DB");
  if (at == std::string::npos) return 0;
  const std::string code = instance_id.substr(at, 4);
  if (code.size() != 4) return 0;
  if (code[2] == '0' && code[3] >= '1' && code[3] <= '9') return 0xDB00u + static_cast<std::uint32_t>(code[3] - '0');
  // The two digits are taken over as hexadecimal digits, not as a decimal number: "DB10" is
  // 0xDB10, not 0xDB0A.
  if (code == "DB10") return 0xDB10u;
  if (code == "DB11") return 0xDB11u;
  return 0;
}

// The record must begin with a QVB7PropertyHeader, and `size` must cover the whole record, because
// the driver's answer is written over the same memory. The callers read their results from the
// record they passed in, and only after true.
bool CQVB7WinDriverInterface::Send(void* record, std::uint32_t size, std::uint32_t id, std::uint32_t flags) {
  auto* header = static_cast<QVB7PropertyHeader*>(record);
  header->Set = interface_guid_;
  header->Id = id;
  header->Flags = flags;
  return plat::DeviceIoControl(device_, QVB7ControlCode(board_type_, id), record, size, record, size, nullptr) !=
         plat::FALSE;
}

// --- Open and close ---------------------------------------------------------------------

bool CQVB7WinDriverInterface::Open(std::uint16_t board_number, bool display_errors, std::uint32_t board_type,
                                   const char* host_name) {
  // For the same board number the other arguments are ignored, so a new board type, host name or
  // error setting takes effect only after a Close. A different number closes the current board
  // first.
  if (open_) {
    if (board_number == board_number_) return true;
    Close();
  }
  // Cleared before anything else, since IsRemote tests this handle and a stale one would send the
  // register accesses below to the remote client.
  remote_handle_ = -1;
  device_ = plat::INVALID_HANDLE_VALUE;
  board_type_ = board_type;
  display_errors_ = display_errors;

  // These types are refused before the host name is looked at, so the refusal holds for remote
  // boards too. The messages depend on display_errors_, which is why it is stored above.
  switch (board_type) {
    case BOARDTYPE_UNKNOWN:
      DisplayError("Tried to call open with BOARDTYPE_UNKNOWN");
      return false;
    case BOARDTYPE_HDQVB:
      DisplayError("Tried to call open with BOARDTYPE_HDQVB");
      return false;
    case BOARDTYPE_MERVA2:
      DisplayError("Tried to call open with BOARDTYPE_MERVA2");
      return false;
    case BOARDTYPE_MERVAX:
      DisplayError("Tried to call open with BOARDTYPE_MERVAX");
      return false;
    default:
      break;
  }

  std::uint32_t pci_device_number = 0;
  // A null and an empty host name both mean a board in this machine.
  if (host_name != nullptr && host_name[0] != '\0') {
    if (!OpenRemote(board_number, display_errors, static_cast<std::uint16_t>(board_type), host_name)) {
      DisplayError("Failed to open board on remote host.");
      return false;
    }
    board_number_ = board_number;
  } else {
    const plat::GUID* guid = BoardTypeInterfaceGuid(board_type);
    // A board type without an interface GUID cannot be looked up, and fails here without a
    // message.
    if (guid == nullptr) return false;
    interface_guid_ = *guid;
    board_number_ = board_number;
    if (!plat::GetDeviceInterface(interface_guid_, board_number, &device_interface_)) {
      device_interface_ = {};
      return false;
    }
    // An instance id the transport could not learn is empty: the board opens, as number 0.
    pci_device_number = PciDeviceNumberOf(device_interface_.instance_id);
    device_ = plat::CreateDeviceFileA(device_interface_.device_path.c_str(), plat::GENERIC_READ | plat::GENERIC_WRITE,
                                      share_mode_ ? plat::FILE_SHARE_READ | plat::FILE_SHARE_WRITE : 0, 0);
    // The interface record is emptied again on failure, so that GetDeviceInterfaceRecord shows a
    // device only when one was opened.
    if (device_ == plat::INVALID_HANDLE_VALUE) {
      device_interface_ = {};
      return false;
    }
  }

  // Identity and raster in force; a failed read leaves its preset (no board ID, geometry 0,
  // format 0).
  open_ = true;
  // ReadRegister leaves its target alone on failure, so this preset survives a failed read and
  // marks the ID as unknown.
  board_id_ = 0xFFFFFFFFu;
  ReadRegister(RegBoardID, &board_id_, kWholeRegister, 0);
  std::uint32_t geometry = 0;
  // Mask 0x78 with shift 3 selects bits 3 to 6; the result is used below as an already shifted
  // number.
  ReadRegister(RegGlobalControl, &geometry, 0x78, 3);
  std::uint32_t format_low = 0;
  std::uint32_t format_high = 0;
  ReadRegister(RegCh1Control, &format_low, 0x1E, 1);
  ReadRegister(RegCh1Control, &format_high, 0x40, 6);
  // The format number has five bits kept apart in the register: bits 1 to 4 give the low four, bit
  // 6 the top one. A high part of 1 and a low part of 3 make 0x10 | 0x3 = 0x13.
  const std::uint32_t format = ((format_high & 1) << 4) | (format_low & 0xF);
  // The server's board keeps the PCI device number its own driver gave it.
  if (!IsRemote()) WriteRegister(kVRegPciDeviceNumber, pci_device_number, kWholeRegister, 0);
  InitOpenState(static_cast<QVB7FrameGeometry>(geometry), static_cast<QVB7FrameBufferFormat>(format));
  return true;
}

// The slot index is used without a check, so a type may be added to kUnsubscribeOrder only if
// EventSlot knows it. A successful call empties the slot through the pointer passed in.
void CQVB7WinDriverInterface::UnsubscribeAll() {
  for (std::uint32_t type : kUnsubscribeOrder) {
    const int slot = EventSlot(type);
    if (events_[slot] != nullptr) ConfigureSubscription(false, type, &events_[slot]);
  }
}

// Closing a board that is not open succeeds and does nothing. For a local board the order matters:
// unmapping, unsubscribing and unlocking all send requests through device_, so they must come
// before the handle is closed. Their results are not checked, and the close goes on to its end.
bool CQVB7WinDriverInterface::Close() {
  if (IsRemote()) return CloseRemote();
  if (!open_) return true;
  device_interface_ = {};
  UnmapFrameBuffers();
  UnsubscribeAll();
  UnlockAllDmaBuffers();
  UnmapRegisters();
  UnmapAuxMemory();
  if (device_ != plat::INVALID_HANDLE_VALUE) plat::CloseDeviceHandle(device_);
  device_ = plat::INVALID_HANDLE_VALUE;
  // The driver forgets a closed handle's subscriptions; an event whose unsubscription failed
  // is no longer signalled and goes too.
  for (int i = 0; i < kEventSlotCount; ++i) {
    // Slots whose unsubscription succeeded are already null, so no handle is closed twice.
    if (i != kNoTypeSlot && events_[i] != nullptr) {
      plat::CloseHandle(events_[i]);
      events_[i] = nullptr;
    }
  }
  remote_handle_ = -1;
  open_ = false;
  return true;
}

// The mode is read only when Open creates the device handle; a board that is already open keeps
// the sharing it was opened with.
bool CQVB7WinDriverInterface::SetShareMode(bool share) {
  share_mode_ = share;
  return true;
}

bool CQVB7WinDriverInterface::SetOverlappedMode(bool overlapped) { return !overlapped; }

// --- Registers ------------------------------------------------------------------------------

bool CQVB7WinDriverInterface::WriteRegister(std::uint32_t register_num, std::uint32_t value, std::uint32_t mask,
                                            std::uint32_t shift) {
  // The base method is called by its qualified name, as a plain virtual call would come straight
  // back here.
  if (IsRemote()) {
    if (CQVB7DriverInterface::WriteRegister(register_num, value, mask, shift)) return true;
    DisplayError("QVB7WriteRegisterRemote failed");
    return false;
  }
  // The mask and shift go to the driver as given; nothing is shifted or merged on this side.
  QVB7RegisterRequest request{};
  request.registerNum = register_num;
  request.value = value;
  request.mask = mask;
  request.shift = shift;
  return Send(&request, sizeof request, kQVB7PropertyRegister, plat::KSPROPERTY_TYPE_SET);
}

bool CQVB7WinDriverInterface::ReadRegister(std::uint32_t register_num, std::uint32_t* value, std::uint32_t mask,
                                           std::uint32_t shift) {
  if (IsRemote()) {
    if (CQVB7DriverInterface::ReadRegister(register_num, value, mask, shift)) return true;
    DisplayError("QVB7ReadRegisterRemote failed");
    return false;
  }
  QVB7RegisterRequest request{};
  request.registerNum = register_num;
  request.mask = mask;
  request.shift = shift;
  if (!Send(&request, sizeof request, kQVB7PropertyRegister, plat::KSPROPERTY_TYPE_GET)) {
    DisplayError("ReadRegister failed");
    return false;
  }
  *value = request.value;
  return true;
}

bool CQVB7WinDriverInterface::ClearVirtualRegister10054() {
  return WriteRegister(kVRegClear10054, 0, kWholeRegister, 0);
}

bool CQVB7WinDriverInterface::ReadDriverWord(std::uint32_t* value) {
  return ReadRegister(kVRegDriverWord, value, kWholeRegister, 0);
}

bool CQVB7WinDriverInterface::ReservedQuery() { return false; }

// The wait uses the full 32-bit time, but the answer keeps only the low 16 bits: 70000 waits 70000
// ms and answers 70000 - 65536 = 4464.
std::uint16_t CQVB7WinDriverInterface::Sleep(std::uint32_t milliseconds) {
  plat::Sleep(milliseconds);
  return static_cast<std::uint16_t>(milliseconds);
}

bool CQVB7WinDriverInterface::DisplayError(const char* text) {
  if (!display_errors_) return false;
  plat::MessageBoxA(nullptr, text, "CQVB7WinDriverInterface", plat::MB_ICONERROR);
  return true;
}

// --- Interrupts and events ----------------------------------------------------------------

bool CQVB7WinDriverInterface::ConfigureInterrupt(bool enable, std::uint32_t type) {
  QVB7InterruptRequest request{};
  request.type = type;
  if (!Send(&request, sizeof request, kQVB7PropertyInterrupt,
            enable ? plat::KSPROPERTY_TYPE_GET : plat::KSPROPERTY_TYPE_SET)) {
    DisplayError("ConfigureInterrupt failed");
    return false;
  }
  // The mask changes only once the driver has accepted the request, so it matches what was really
  // enabled. Type 24, for example, is bit 0x01000000. Types from 32 up are not recorded, since
  // shifting a 32-bit value that far is undefined.
  if (type < 32) {
    if (enable) {
      enabled_interrupts_ |= 1u << type;
    } else {
      enabled_interrupts_ &= ~(1u << type);
    }
  }
  return true;
}

// A failed read leaves the word at 0, which counts as the older driver generation. On a
// BOARDTYPE_QVB7 board a subscription takes the new Id whatever the word says, while a count query
// goes by the word alone.
std::uint32_t CQVB7WinDriverInterface::EventRequestId(bool count_query) {
  std::uint32_t word = 0;
  ReadDriverWord(&word);
  const bool newer = (word & kQVB7DriverWordNewEvents) != 0;
  const bool direct = !count_query && board_type_ == BOARDTYPE_QVB7;
  return newer || direct ? kQVB7PropertyEventNew : kQVB7PropertyEvent;
}

// GET subscribes and SET unsubscribes. The caller's handle variable also serves as the state: null
// means not subscribed.
bool CQVB7WinDriverInterface::ConfigureSubscription(bool subscribe, std::uint32_t type, plat::HANDLE* event) {
  if (event == nullptr) return false;
  // Already in the wanted state: subscribing with an event present, or unsubscribing without one,
  // succeeds without a request.
  if (subscribe == (*event != nullptr)) return true;
  const std::uint32_t id = EventRequestId(false);
  QVB7EventRequest request{};
  request.type = type;
  if (subscribe) {
    // The event is auto-reset and starts unsignalled, so one signal releases one wait and needs no
    // reset afterwards.
    plat::HANDLE created = plat::CreateEventA(nullptr, plat::FALSE, plat::FALSE, nullptr);
    if (created == nullptr) {
      DisplayError("ConfigureSubscription failed");
      return false;
    }
    // Id 4 takes the address of a variable that holds the event while the request runs.
    request.event = id == kQVB7PropertyEvent ? ValueOf(&created) : ValueOf(created);
    if (!Send(&request, sizeof request, id, plat::KSPROPERTY_TYPE_GET)) {
      // The driver did not take the event, so it is closed here, and the slot stays null for a
      // later attempt.
      plat::CloseHandle(created);
      *event = nullptr;
      DisplayError("ConfigureSubscription failed");
      return false;
    }
    *event = created;
    return true;
  }
  // The event must be named in the same form as when it was subscribed: by the variable's address
  // for the older Id, by the handle itself for the new one.
  request.event = id == kQVB7PropertyEvent ? ValueOf(event) : ValueOf(*event);
  if (!Send(&request, sizeof request, id, plat::KSPROPERTY_TYPE_SET)) {
    DisplayError("ConfigureSubscription failed");
    return false;
  }
  // Closed only after the driver has let go of it; on the failure path above, the handle stays
  // valid in its slot.
  plat::CloseHandle(*event);
  *event = nullptr;
  return true;
}

bool CQVB7WinDriverInterface::getInterruptCount(std::uint32_t type, std::uint32_t* count) {
  const std::uint32_t id = EventRequestId(true);
  QVB7EventRequest request{};
  request.type = kQVB7EventCountQuery;
  // One field serves both ways: it carries the interrupt type in, because `type` is taken by the
  // query marker, and brings the count back.
  request.count = type;
  if (!Send(&request, sizeof request, id, plat::KSPROPERTY_TYPE_GET)) {
    DisplayError("getInterruptCount() failed");
    return false;
  }
  *count = request.count;
  return true;
}

bool CQVB7WinDriverInterface::WaitForInterrupt(std::uint32_t type, std::uint32_t timeout_ms) {
  if (IsRemote()) return CQVB7DriverInterface::WaitForInterrupt(type, timeout_ms);
  const plat::HANDLE event = GetInterruptEventHandle(type);
  if (event == nullptr) {
    // Without an event the full timeout still passes, so a caller that waits in a loop does not
    // spin.
    Sleep(timeout_ms);
    return false;
  }
  // A timeout and a failed wait both answer false, and neither is counted.
  if (plat::WaitForSingleObject(event, timeout_ms) != plat::WAIT_OBJECT_0) return false;
  // Counts completed waits rather than interrupts: several signals arriving between two waits
  // collapse into one on an auto-reset event. getInterruptCount asks the driver for its own
  // figure.
  IncrementEventCount(type);
  return true;
}

// --- DMA ------------------------------------------------------------------------------------

bool CQVB7WinDriverInterface::DmaTransfer(std::uint32_t engine, bool to_host, std::uint32_t frame, void* host_buffer,
                                          std::uint32_t offset, std::uint32_t byte_count, bool sync) {
  QVB7DmaRequest request{};
  request.engine = engine;
  request.hostAddress = ValueOf(host_buffer);
  request.frame = frame;
  request.byteCount = byte_count;
  request.frameOffset = offset;
  request.sync = sync ? 1 : 0;
  // GET moves data from the board to the host, SET from the host to the board.
  if (!Send(&request, sizeof request, kQVB7PropertyDma, to_host ? plat::KSPROPERTY_TYPE_GET : plat::KSPROPERTY_TYPE_SET)) {
    DisplayError("DmaTransfer failed");
    return false;
  }
  return true;
}

// A lock is a transfer request to the host on engine 0 with sync off. The buffer is listed only
// after success, and locking it twice lists it twice.
bool CQVB7WinDriverInterface::LockDmaBuffer(void* host_buffer, std::uint32_t byte_count) {
  if (!DmaTransfer(0, true, 0, host_buffer, 0, byte_count, false)) return false;
  locked_buffers_.push_back(host_buffer);
  return true;
}

// The counterpart of LockDmaBuffer: direction reversed, zero bytes, sync on. One list entry is
// removed per call, and a buffer that is not listed still has its request sent.
bool CQVB7WinDriverInterface::UnlockDmaBuffer(void* host_buffer) {
  if (!DmaTransfer(0, false, 0, host_buffer, 0, 0, true)) return false;
  for (auto it = locked_buffers_.begin(); it != locked_buffers_.end(); ++it) {
    if (*it == host_buffer) {
      locked_buffers_.erase(it);
      break;
    }
  }
  return true;
}

bool CQVB7WinDriverInterface::UnlockAllDmaBuffers() {
  // Each unlock removes its entry from the list, so walk a copy taken off the list first.
  std::vector<void*> locked;
  locked.swap(locked_buffers_);
  // The member list is empty by now, so each call sends its request and finds no entry to erase. A
  // buffer whose unlock fails is not listed again.
  for (void* buffer : locked) UnlockDmaBuffer(buffer);
  locked_buffers_.clear();
  return true;
}

// --- Memory windows -----------------------------------------------------------------------

bool CQVB7WinDriverInterface::SendMemory(QVB7MemoryKind kind, std::uint32_t flags, std::uint64_t address,
                                         QVB7MemoryRequest* answer) {
  QVB7MemoryRequest request{};
  request.address = address;
  request.kind = kind;
  const bool ok = Send(&request, sizeof request, kQVB7PropertyMemory, flags);
  // The record is copied out even when the request failed, so callers must check the result before
  // using the answer.
  if (answer != nullptr) *answer = request;
  return ok;
}

bool CQVB7WinDriverInterface::MapFrameBuffers() {
  // A window mapped before is given back first, so that it is not lost.
  if (frame_buffers_[0] != nullptr || frame_buffers_[1] != nullptr) UnmapFrameBuffers();
  frame_buffers_[0] = nullptr;
  frame_buffers_[1] = nullptr;
  QVB7MemoryRequest answer{};
  if (!SendMemory(kQVB7MemoryFrameBuffers, plat::KSPROPERTY_TYPE_GET, 0, &answer)) {
    DisplayError("MapFrameBuffers failed");
    return false;
  }
  // If the register cannot be read, the ID stored by Open decides the layout.
  std::uint32_t board_id = board_id_;
  ReadRegister(RegBoardID, &board_id, kWholeRegister, 0);
  void* const address = AddressOf(answer.address);
  frame_buffers_[0] = address;
  frame_buffers_[1] = address;
  // With a mapping at 0x10000000 and an offset of 0x800000, a split board gets its third pointer
  // at 0x10800000; on other boards all three are 0x10000000.
  frame_buffers_[2] = HasSplitFrameBuffers(board_id) ? AddressOf(answer.address + frame_buffer_offset_) : address;
  return true;
}

bool CQVB7WinDriverInterface::UnmapFrameBuffers() {
  std::uint32_t board_id = board_id_;
  ReadRegister(RegBoardID, &board_id, kWholeRegister, 0);
  // Either choice is the address the driver handed out, since MapFrameBuffers stores it in both
  // slots. The third pointer may lie inside the window and must not be used for unmapping.
  void* const address = HasSplitFrameBuffers(board_id) ? frame_buffers_[1] : frame_buffers_[0];
  if (address == nullptr) return true;
  const bool ok = SendMemory(kQVB7MemoryFrameBuffers, plat::KSPROPERTY_TYPE_SET, ValueOf(address), nullptr);
  // The pointers are dropped whether or not the driver agreed, so a failed unmap is not repeated
  // by a later call.
  for (void*& pointer : frame_buffers_) pointer = nullptr;
  if (!ok) {
    DisplayError("UnmapFrameBuffers failed");
    return false;
  }
  return true;
}

bool CQVB7WinDriverInterface::MapRegisters() {
  // A window still mapped is released first, as its address would otherwise be overwritten below.
  // If the mapping then fails, pointer and size stay empty.
  UnmapRegisters();
  QVB7MemoryRequest answer{};
  if (!SendMemory(kQVB7MemoryRegisters, plat::KSPROPERTY_TYPE_GET, 0, &answer)) return false;
  register_window_ = AddressOf(answer.address);
  register_window_size_ = answer.size;
  return true;
}

bool CQVB7WinDriverInterface::UnmapRegisters() {
  if (register_window_ == nullptr) return true;
  const bool ok = SendMemory(kQVB7MemoryRegisters, plat::KSPROPERTY_TYPE_SET, ValueOf(register_window_), nullptr);
  // Cleared whatever the driver answered; the caller learns of a failure only from the result.
  register_window_ = nullptr;
  register_window_size_ = 0;
  return ok;
}

// Works like MapRegisters, for the auxiliary window: the earlier mapping goes first, and a failure
// shows no message.
bool CQVB7WinDriverInterface::MapAuxMemory() {
  UnmapAuxMemory();
  QVB7MemoryRequest answer{};
  if (!SendMemory(kQVB7MemoryAux, plat::KSPROPERTY_TYPE_GET, 0, &answer)) return false;
  aux_memory_ = AddressOf(answer.address);
  aux_memory_size_ = answer.size;
  return true;
}

bool CQVB7WinDriverInterface::UnmapAuxMemory() {
  // Nothing mapped counts as success, which lets MapAuxMemory and Close call this unconditionally.
  if (aux_memory_ == nullptr) return true;
  const bool ok = SendMemory(kQVB7MemoryAux, plat::KSPROPERTY_TYPE_SET, ValueOf(aux_memory_), nullptr);
  aux_memory_ = nullptr;
  aux_memory_size_ = 0;
  return ok;
}
