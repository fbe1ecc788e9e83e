// One board of the QVB7 family as a driver interface: the state that every way of reaching a
// board needs (board number, type and ID, the interrupt events and their counters, the
// mapped memory windows, the active frame-buffer size and count) and the remote forms of the
// register and interrupt operations. The kernel-driver operations are abstract;
// CQVB7WinDriverInterface implements them over the kernel-driver transport of
// platform/driver.h, and CQVB7Card derives from that.
//
// A board in another machine is reached through the remote-access client (QVB7Remote.h):
// OpenRemote connects to the server and opens the board there, and the remote forms below
// forward each operation as one exchange, succeeding exactly when it answers 0. An exchange
// that loses the connection closes it; the object's remote operations then fail until the
// board is opened again.
#pragma once

#include <cstdint>
#include <string>

#include "device/QVB7BitFileInfo.h"
#include "device/QVB7BoardID.h"
#include "device/QVB7BoardType.h"
#include "device/QVB7FrameRingRecords.h"
#include "device/QVB7InterruptType.h"
#include "device/QVB7PropertyRequests.h"
#include "platform/sockets.h"
#include "platform/types.h"
#include "system/QVB7Types.h"

class CQVB7DriverInterface {
 public:
  // Event slots, one per interrupt type that has one, in this order; kNoTypeSlot has no type.
  static constexpr int kEventSlotCount = 17;
  static constexpr int kNoTypeSlot = 12;
  static constexpr int kEventCounterCount = 8;

  CQVB7DriverInterface();
  virtual ~CQVB7DriverInterface();
  CQVB7DriverInterface(const CQVB7DriverInterface&) = delete;
  CQVB7DriverInterface& operator=(const CQVB7DriverInterface&) = delete;

  virtual bool Open(std::uint16_t board_number, bool display_errors, std::uint32_t board_type,
                    const char* host_name) = 0;
  virtual bool SetShareMode(bool share) = 0;
  virtual bool SetOverlappedMode(bool overlapped) = 0;
  virtual bool Close() = 0;
  // Remote forms: a remote write or read of one register through the remote-access client.
  virtual bool WriteRegister(std::uint32_t register_num, std::uint32_t value, std::uint32_t mask,
                             std::uint32_t shift);
  virtual bool ReadRegister(std::uint32_t register_num, std::uint32_t* value, std::uint32_t mask,
                            std::uint32_t shift);
  // A remote board reads all items in one exchange. Otherwise the items are read in order
  // through ReadRegister; at the first failure the item's register number goes to
  // `failed_register` and the rest are not read.
  virtual bool ReadRegisterMulti(std::uint32_t count, std::uint32_t* failed_register, QVB7RegisterItem* items);
  virtual bool ClearVirtualRegister10054() = 0;
  virtual bool DmaTransfer(std::uint32_t engine, bool to_host, std::uint32_t frame, void* host_buffer,
                           std::uint32_t offset, std::uint32_t byte_count, bool sync) = 0;
  virtual bool UnlockAllDmaBuffers() = 0;
  virtual bool UnlockDmaBuffer(void* host_buffer) = 0;
  virtual bool LockDmaBuffer(void* host_buffer, std::uint32_t byte_count) = 0;
  virtual bool ConfigureInterrupt(bool enable, std::uint32_t type) = 0;
  virtual bool MapFrameBuffers() = 0;
  virtual bool UnmapFrameBuffers() = 0;
  virtual bool MapRegisters() = 0;
  virtual bool UnmapRegisters() = 0;
  virtual bool MapAuxMemory() = 0;
  virtual bool UnmapAuxMemory() = 0;
  virtual bool ConfigureSubscription(bool subscribe, std::uint32_t type, plat::HANDLE* event) = 0;
  virtual bool getInterruptCount(std::uint32_t type, std::uint32_t* count) = 0;
  // Remote form of the wait.
  virtual bool WaitForInterrupt(std::uint32_t type, std::uint32_t timeout_ms);
  // Remote form of the frame-ring operation: commands 1, 2, 3, 4, 6 and 9 travel to the
  // server; every other command answers false without an exchange.
  virtual bool FrameRing(const QVB7FrameRingRequest& request);
  virtual bool ReservedQuery() = 0;
  virtual bool ReadDriverWord(std::uint32_t* value) = 0;
  virtual std::uint32_t GetPCISlotNumber();
  // The base does not wait: 0 at once.
  virtual std::uint16_t Sleep(std::uint32_t milliseconds);
  // Remote forms of the bit-file operations (CQVB7DriverInterfaceBitFiles.cpp): the
  // description and the build information of a remote board; the base switches nothing.
  virtual bool DriverGetBitFileInformation(QVB7BitFileInfo* info, std::uint32_t fpga_selector);
  virtual bool DriverGetBuildInformation(QVB7BuildInfo* info);
  virtual bool SwitchBitfile(QVB7BoardID board_id, std::uint32_t bitfile);
  virtual std::uint32_t GetRemoteProtocolVersion();
  // The base shows nothing: false.
  virtual bool DisplayError(const char* text);
  virtual bool OpenRemote(std::uint16_t board_number, bool display_errors, std::uint16_t board_type,
                          const char* host_name);
  virtual bool CloseRemote();
  // Counts one event of types 0, 2, 3, 4, 5, 6, 24 and 25; other types are not counted.
  virtual void IncrementEventCount(std::uint32_t type);
  virtual CQVB7DriverInterface* GetDriverInterface();

  // The stored event of `type`, or null for a type without an event slot.
  plat::HANDLE GetInterruptEventHandle(std::uint32_t type) const;
  // The events counted by IncrementEventCount; 0 for a type that is not counted.
  std::uint32_t GetEventCount(std::uint32_t type) const;

  std::uint16_t GetBoardNumber() const { return board_number_; }
  std::uint32_t GetBoardType() const { return board_type_; }
  // Register 50 as the last open read it (0 before the first, 0xFFFFFFFF when that read failed).
  std::uint32_t GetOpenBoardID() const { return board_id_; }
  bool GetDisplayErrors() const { return display_errors_; }
  bool IsRemote() const { return remote_handle_ != -1; }

  // Frame memory as the driver interface keeps it: offset, active frame size and count.
  std::uint32_t GetFrameBufferOffset() const { return frame_buffer_offset_; }
  std::uint32_t GetActiveFrameBufferSize() const { return active_frame_buffer_size_; }
  std::uint32_t GetActiveFrameBufferCount() const { return active_frame_buffer_count_; }
  // The mapped windows (null when not mapped).
  void* GetFrameBufferPointer(int index) const { return index >= 0 && index < 3 ? frame_buffers_[index] : nullptr; }
  void* GetRegisterWindow() const { return register_window_; }
  std::uint32_t GetRegisterWindowSize() const { return register_window_size_; }
  void* GetAuxMemory() const { return aux_memory_; }
  std::uint64_t GetAuxMemorySize() const { return aux_memory_size_; }

 protected:
  // The event slot of `type`, or -1.
  static int EventSlot(std::uint32_t type);
  // The counter of `type`, or -1.
  static int EventCounter(std::uint32_t type);
  // The last step of an open: frame-buffer offset, active size and count of the board for
  // the raster in force; the memory windows and the typed event slots start empty.
  void InitOpenState(QVB7FrameGeometry geometry, QVB7FrameBufferFormat format);

  std::uint16_t board_number_ = 0;
  bool open_ = false;
  std::uint32_t board_type_ = BOARDTYPE_UNKNOWN;
  std::uint32_t board_id_ = 0;
  bool display_errors_ = false;
  std::uint32_t pci_slot_ = 0;
  plat::SOCKET socket_ = plat::INVALID_SOCKET;  // connection of the remote-access client
  std::string host_name_;
  std::int32_t remote_handle_ = -1;
  std::uint32_t remote_protocol_version_ = 0;
  plat::HANDLE events_[kEventSlotCount] = {};
  std::uint32_t event_counts_[kEventCounterCount] = {};
  void* frame_buffers_[3] = {};
  void* register_window_ = nullptr;
  std::uint32_t register_window_size_ = 0;
  std::uint64_t aux_memory_size_ = 0;
  void* aux_memory_ = nullptr;
  std::uint32_t frame_buffer_offset_ = 0;
  std::uint32_t active_frame_buffer_count_ = 0;
  std::uint32_t active_frame_buffer_size_ = 0;
  // The interrupt types 0 to 31 this object has enabled (bit n: type n), so that a bit-file
  // switch, which disables them all, enables them again.
  std::uint32_t enabled_interrupts_ = 0;
};
