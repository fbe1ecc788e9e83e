// A driver interface over the board's kernel driver: the board is found and opened through
// the kernel-driver transport of platform/driver.h, and every operation is a property request
// (a record that is both the input and the output buffer of one DeviceIoControl call).
//
// The Windows transport behind platform/driver.h does the SetupAPI and configuration-manager
// work (device-information set, interface detail, device instance id); what an open keeps of
// it is the transport's DeviceInterface record (device path and instance id), so this class
// holds no SetupAPI handle.
#pragma once

#include <cstdint>
#include <vector>

#include "device/CQVB7DriverInterface.h"
#include "platform/driver.h"

class CQVB7WinDriverInterface : public CQVB7DriverInterface {
 public:
  CQVB7WinDriverInterface();
  ~CQVB7WinDriverInterface() override;

  // Opens board `board_number` of `board_type` (a board already open on the same number
  // stays open as it is). A host name asks for a remote board, which is not reachable yet.
  bool Open(std::uint16_t board_number, bool display_errors, std::uint32_t board_type,
            const char* host_name) override;
  bool SetShareMode(bool share) override;
  // The requests are sent without an OVERLAPPED record, so a device opened for overlapped
  // input and output could not be spoken to: true is refused (false) and the device keeps
  // opening for plain input and output.
  bool SetOverlappedMode(bool overlapped) override;
  bool Close() override;
  bool WriteRegister(std::uint32_t register_num, std::uint32_t value, std::uint32_t mask,
                     std::uint32_t shift) override;
  // On failure `value` keeps what it held.
  bool ReadRegister(std::uint32_t register_num, std::uint32_t* value, std::uint32_t mask,
                    std::uint32_t shift) override;
  bool ClearVirtualRegister10054() override;
  bool DmaTransfer(std::uint32_t engine, bool to_host, std::uint32_t frame, void* host_buffer, std::uint32_t offset,
                   std::uint32_t byte_count, bool sync) override;
  bool UnlockAllDmaBuffers() override;
  bool UnlockDmaBuffer(void* host_buffer) override;
  bool LockDmaBuffer(void* host_buffer, std::uint32_t byte_count) override;
  bool ConfigureInterrupt(bool enable, std::uint32_t type) override;
  bool MapFrameBuffers() override;
  bool UnmapFrameBuffers() override;
  bool MapRegisters() override;
  bool UnmapRegisters() override;
  bool MapAuxMemory() override;
  bool UnmapAuxMemory() override;
  bool ConfigureSubscription(bool subscribe, std::uint32_t type, plat::HANDLE* event) override;
  bool getInterruptCount(std::uint32_t type, std::uint32_t* count) override;
  bool WaitForInterrupt(std::uint32_t type, std::uint32_t timeout_ms) override;
  // One frame-ring command as one property request (CQVB7WinDriverInterfaceFrameRing.cpp).
  // Commands above 14 are carried out without a request; a missing record pointer fails
  // before any request; on failure nothing is copied back to the caller's records.
  bool FrameRing(const QVB7FrameRingRequest& request) override;
  bool ReservedQuery() override;
  bool ReadDriverWord(std::uint32_t* value) override;
  // Waits on the one clock and answers the milliseconds.
  std::uint16_t Sleep(std::uint32_t milliseconds) override;
  // A message box when the board was opened with display errors on (true); else nothing.
  bool DisplayError(const char* text) override;

  // Bit files (CQVB7WinDriverInterfaceBitFiles.cpp). The description of the loaded bit file:
  // from the board's flash on the boards that keep it there, else from the driver.
  bool DriverGetBitFileInformation(QVB7BitFileInfo* info, std::uint32_t fpga_selector) override;
  // Loads bit file `bitfile` (0: nothing to do, true) and restores the registers the load
  // does not own; answers the load's result.
  bool SwitchBitfile(QVB7BoardID board_id, std::uint32_t bitfile) override;
  // Reads the 256-byte configuration header from the flash and parses it into `info`.
  bool ReadBitFileHeaderFromFlash(QVB7BitFileInfo* info);

  // The device interface of the open board (empty when none is open).
  const plat::DeviceInterface& GetDeviceInterfaceRecord() const { return device_interface_; }
  // The locked host buffers, in the order they were locked.
  const std::vector<void*>& GetLockedDmaBuffers() const { return locked_buffers_; }

  // The PCI device number an instance id names: 0xDB01 to 0xDB11 for "DB01" to "DB09",
  // "DB10" and "DB11" at its first "DB"; 0 for anything else.
  static std::uint32_t PciDeviceNumberOf(const std::string& instance_id);

 private:
  // Sends `record` (its head filled in here) as request `id` with `flags`.
  bool Send(void* record, std::uint32_t size, std::uint32_t id, std::uint32_t flags);
  bool SendMemory(QVB7MemoryKind kind, std::uint32_t flags, std::uint64_t address, QVB7MemoryRequest* answer);
  // The Id a subscription (or a count query) travels as, by the driver generation.
  std::uint32_t EventRequestId(bool count_query);
  // Sends a transfer request record of `size` bytes with the 160-byte `status` as its
  // separate answer buffer.
  bool SendTransfer(void* record, std::uint32_t size, std::uint32_t id, QVB7FrameRingTransferStatus* status);
  // With display errors on: the system's text for the last error (or "error N" when it has
  // none) in a message box and on standard output.
  void ShowTransferFailure();
  // Unsubscribes every typed event; events whose unsubscription fails stay in their slots.
  void UnsubscribeAll();

  plat::DeviceInterface device_interface_;
  plat::HANDLE device_ = plat::INVALID_HANDLE_VALUE;
  bool share_mode_ = true;
  plat::GUID interface_guid_ = {};
  std::vector<void*> locked_buffers_;
};
