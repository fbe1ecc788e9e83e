/*
 * Forwards register, interrupt and frame-ring operations to a board over a peer connection, and
 * keeps the event handles, event counts and frame-buffer figures of an opened board. OpenRemote
 * obtains the socket, handle and protocol version that the forwarded calls pass along, and
 * CloseRemote gives them up. Event handles and counts are found by interrupt type through two
 * separate tables. InitOpenState resets the open state and needs board_id_ set beforehand.
 */
#include "device/CQVB7DriverInterface.h"

#include "device/BoardCapabilities.h"
#include "device/PeerConnection.h"
#include "device/QVB7Remote.h"

namespace {

// Interrupt type of each event slot; -1 marks the slot of no type.
constexpr int kSlotTypes[CQVB7DriverInterface::kEventSlotCount] = {0, 11, 4, 2, 3, 24, 25, 5, 6,
                                                                   14, 15, 28, -1, 7, 8, 9, 10};
// Interrupt type of each event counter.
constexpr std::uint32_t kCounterTypes[CQVB7DriverInterface::kEventCounterCount] = {0, 2, 3, 24, 25, 4, 5, 6};

}  // namespace

CQVB7DriverInterface::CQVB7DriverInterface() = default;

// A connection that a refused remote open left behind goes with the object.
CQVB7DriverInterface::~CQVB7DriverInterface() { PeerClose(&socket_); }

// Gives the index into events_ for an interrupt type: type 15 is in slot 10, type 28 in slot 11. A
// type without a slot gives -1, which callers must test before indexing.
int CQVB7DriverInterface::EventSlot(std::uint32_t type) {
  for (int i = 0; i < kEventSlotCount; ++i) {
    // The sign test comes before the cast; without it the -1 entry would become 0xFFFFFFFF and
    // match a caller passing that type.
    if (kSlotTypes[i] >= 0 && static_cast<std::uint32_t>(kSlotTypes[i]) == type) return i;
  }
  return -1;
}

// Counter and slot indexes are not interchangeable: type 4 has counter 5 but event slot 2. Fewer
// types have counters than slots, and a type without one gives -1.
int CQVB7DriverInterface::EventCounter(std::uint32_t type) {
  for (int i = 0; i < kEventCounterCount; ++i) {
    if (kCounterTypes[i] == type) return i;
  }
  return -1;
}

bool CQVB7DriverInterface::WriteRegister(std::uint32_t register_num, std::uint32_t value, std::uint32_t mask,
                                         std::uint32_t shift) {
  // Mask and shift go along unapplied. Any result other than kPeerSuccess becomes false, so the
  // caller cannot tell the reasons apart.
  return QVB7WriteRegisterRemote(&socket_, remote_handle_, remote_protocol_version_, register_num, value, mask,
                                 shift) == kPeerSuccess;
}

bool CQVB7DriverInterface::ReadRegister(std::uint32_t register_num, std::uint32_t* value, std::uint32_t mask,
                                        std::uint32_t shift) {
  return QVB7ReadRegisterRemote(&socket_, remote_handle_, remote_protocol_version_, register_num, value, mask,
                                shift) == kPeerSuccess;
}

bool CQVB7DriverInterface::ReadRegisterMulti(std::uint32_t count, std::uint32_t* failed_register,
                                             QVB7RegisterItem* items) {
  // A remote board gets the whole batch in one call instead of one exchange for each register.
  if (IsRemote()) {
    return QVB7ReadRegisterMultiRemote(&socket_, remote_handle_, remote_protocol_version_, count, failed_register,
                                       items) == kPeerSuccess;
  }
  // Registers are read in list order up to the first failure. Items before it then hold new values
  // and later ones are untouched. A count of 0 succeeds, and failed_register is written only on
  // this path's failure.
  for (std::uint32_t i = 0; i < count; ++i) {
    QVB7RegisterItem& item = items[i];
    if (!ReadRegister(item.registerNum, &item.value, item.mask, item.shift)) {
      if (failed_register != nullptr) *failed_register = item.registerNum;
      return false;
    }
  }
  return true;
}

bool CQVB7DriverInterface::WaitForInterrupt(std::uint32_t type, std::uint32_t timeout_ms) {
  return QVB7WaitForInterruptRemote(&socket_, remote_handle_, remote_protocol_version_, type, timeout_ms) ==
         kPeerSuccess;
}

std::uint32_t CQVB7DriverInterface::GetPCISlotNumber() { return pci_slot_; }

// Does not pause: it returns 0 at once, whatever time is asked for.
std::uint16_t CQVB7DriverInterface::Sleep(std::uint32_t) { return 0; }

std::uint32_t CQVB7DriverInterface::GetRemoteProtocolVersion() { return remote_protocol_version_; }

bool CQVB7DriverInterface::DisplayError(const char*) { return false; }

// Works in two steps: first make sure of a connection to the host, then ask it to open the board.
// The unnamed bool has no effect here.
bool CQVB7DriverInterface::OpenRemote(std::uint16_t board_number, bool, std::uint16_t board_type,
                                      const char* host_name) {
  // A null or empty name means no host: the present connection is dropped and the open fails.
  if (host_name == nullptr || host_name[0] == '\0') {
    PeerClose(&socket_);
    return false;
  }
  // A connection to the same host is kept; any other is replaced.
  if (socket_ == plat::INVALID_SOCKET || host_name_ != host_name) {
    PeerClose(&socket_);
    if (PeerConnect(host_name, &socket_) != 0) {
      PeerClose(&socket_);
      return false;
    }
    // Stored only after a successful connect, so a later open compares against the host really
    // connected. The comparison is by exact text, so another spelling of the same host makes a new
    // connection.
    host_name_ = host_name;
  }
  // The answer goes into locals first, so the member handle and version take new values from it
  // only when the open succeeded.
  std::int32_t handle = -1;
  std::uint32_t version = 0;
  // A refused open keeps the connection for a later open, unless the exchange lost it.
  if (QVB7OpenRemote(&socket_, board_number, board_type, &handle, &version) != kPeerSuccess) {
    remote_handle_ = -1;
    return false;
  }
  remote_handle_ = handle;
  remote_protocol_version_ = version;
  return true;
}

bool CQVB7DriverInterface::CloseRemote() {
  // Nothing is sent: closing the connection ends the server's side of it. A connection that
  // an exchange lost leaves the object closed too, with false.
  const bool had_connection = socket_ != plat::INVALID_SOCKET;
  // The connection test has to precede this call, which receives the socket by pointer and can
  // change it.
  PeerClose(&socket_);
  remote_handle_ = -1;
  remote_protocol_version_ = 0;
  open_ = false;
  return had_connection;
}

void CQVB7DriverInterface::IncrementEventCount(std::uint32_t type) {
  const int counter = EventCounter(type);
  // Interrupts of a type without a counter, such as 15, are dropped silently.
  if (counter >= 0) ++event_counts_[counter];
}

CQVB7DriverInterface* CQVB7DriverInterface::GetDriverInterface() { return this; }

plat::HANDLE CQVB7DriverInterface::GetInterruptEventHandle(std::uint32_t type) const {
  const int slot = EventSlot(type);
  // Null stands both for a type without a slot and for a slot that holds no event yet.
  return slot >= 0 ? events_[slot] : nullptr;
}

std::uint32_t CQVB7DriverInterface::GetEventCount(std::uint32_t type) const {
  const int counter = EventCounter(type);
  // A result of 0 can also mean that the type is not counted at all.
  return counter >= 0 ? event_counts_[counter] : 0;
}

// The pointers and handles are overwritten with null, not released, so this must run before
// anything is mapped or any event is created for the board; later it would lose them.
void CQVB7DriverInterface::InitOpenState(QVB7FrameGeometry geometry, QVB7FrameBufferFormat format) {
  frame_buffer_offset_ = BoardFrameBufferOffset(board_id_);
  active_frame_buffer_size_ = BoardActiveFrameBufferSize(board_id_, geometry, format);
  active_frame_buffer_count_ = BoardActiveFrameBufferCount(board_id_, geometry, format);
  for (void*& pointer : frame_buffers_) pointer = nullptr;
  register_window_ = nullptr;
  register_window_size_ = 0;
  aux_memory_size_ = 0;
  aux_memory_ = nullptr;
  for (int i = 0; i < kEventSlotCount; ++i) {
    // The slot of no type is left out, so a handle stored there survives the reset.
    if (i != kNoTypeSlot) events_[i] = nullptr;
  }
}

// Commands 1 to 4, 6 and 9 travel; any other fails without an exchange.
bool CQVB7DriverInterface::FrameRing(const QVB7FrameRingRequest& request) {
  // The request goes on as it is, and a command that does not travel gives the same false as a
  // failed exchange.
  return QVB7FrameRingRemote(&socket_, remote_handle_, remote_protocol_version_, request) == kPeerSuccess;
}
