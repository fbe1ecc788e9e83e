// Frame memory, memory windows and DMA of one simulated board.
//
// The simulator's choices:
// - Frame memory: the board's frame count and base frame size come from the simulator's own
//   table of board IDs (kFrameMemoryTable); boards outside it have none. A frame is
//   allocated the first time it is written and reads as zeros before that, so a board's
//   hundreds of megabytes are not resident.
// - DMA (Id 5): engines 0 to 7; a get moves bytes from the card to the host, a set from the
//   host to the card. The host address must not be null (ERROR_INVALID_ADDRESS), the frame
//   must be below the frame count and offset plus byte count within the base frame size
//   (ERROR_INVALID_PARAMETER); the sync byte is 0 or 1.
// - Locks: a card-to-host transfer without sync leaves its host buffer locked for DMA, kept
//   per device handle; a host-to-card transfer of 0 bytes with sync releases the lock of its
//   host address (succeeding when there is none). Closing the handle releases its locks.
// - Windows (Id 2): a map answers a token address (never backed by memory, never 0) and the
//   window's size: kind 0 the whole frame memory (frame count x base frame size), kind 1 the
//   register space (kRegisterWindowSize), kind 2 the auxiliary memory (kAuxWindowSize). Maps
//   belong to their device handle; an unmap must name an address that handle mapped with
//   that kind (ERROR_INVALID_ADDRESS otherwise). Closing the handle unmaps its windows.
//
// - A DMA fault (for tests): after a number of DMAs that pass the checks, the next ones fail
//   with the fault's error and move nothing, as a transfer that breaks off at a given line.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/types.h"

namespace plat::sim {

struct FrameMemoryRow {
  std::uint32_t board_id;
  std::uint32_t frame_count;
  std::uint32_t frame_size;
};

// The boards with frame memory: every current model has frames of 8 MiB.
inline constexpr std::uint32_t kBaseFrameSize = 0x800000;
inline constexpr FrameMemoryRow kFrameMemoryTable[] = {
    {0x10196500, 32, kBaseFrameSize},  {0x10244800, 32, kBaseFrameSize},  {0x10266400, 32, kBaseFrameSize},
    {0x10266401, 32, kBaseFrameSize},  {0x10266402, 32, kBaseFrameSize},  {0x10280300, 16, kBaseFrameSize},
    {0x10293000, 64, kBaseFrameSize},  {0x10294700, 56, kBaseFrameSize},  {0x10294900, 32, kBaseFrameSize},
    {0x10322950, 64, kBaseFrameSize},  {0x10352300, 16, kBaseFrameSize},  {0x10378800, 24, kBaseFrameSize},
    {0x10402100, 64, kBaseFrameSize},  {0x10416000, 16, kBaseFrameSize},  {0x10478300, 111, kBaseFrameSize},
    {0x10478350, 111, kBaseFrameSize}, {0x10518400, 111, kBaseFrameSize}, {0x10518450, 111, kBaseFrameSize},
};
const FrameMemoryRow* FindFrameMemory(std::uint32_t board_id);

inline constexpr std::uint32_t kRegisterWindowSize = 0x4000;  // 4096 registers of 4 bytes
inline constexpr std::uint32_t kAuxWindowSize = 0x100000;
inline constexpr std::uint32_t kDmaEngineCount = 8;

struct DmaOrder {
  bool to_host = false;
  std::uint32_t engine = 0;
  std::uint64_t host_address = 0;
  std::uint32_t frame = 0;
  std::uint32_t byte_count = 0;
  std::uint32_t offset = 0;
  std::uint8_t sync = 0;
};

class FrameMemory {
 public:
  // `board_id` chooses the row of kFrameMemoryTable; `board_serial` makes the board's window
  // addresses its own.
  FrameMemory(std::uint32_t board_id, std::uint32_t board_serial);

  std::uint32_t frame_count() const { return frame_count_; }
  std::uint32_t frame_size() const { return frame_size_; }
  // Frames that hold memory (written at least once).
  std::uint32_t ResidentFrames() const;
  bool IsResident(std::uint32_t frame) const { return frame < frames_.size() && frames_[frame] != nullptr; }

  // Carries out a DMA; 0 on success, else the system error.
  std::uint32_t Dma(HANDLE device, const DmaOrder& order);
  std::vector<std::uint64_t> LockedBuffers(HANDLE device) const;
  // After `successes` more DMAs that pass the checks, the next `count` fail with `error`
  // (a count below 0: every one until the fault is cleared; 0 clears it).
  void FailDmaAfter(std::uint32_t successes, int count, std::uint32_t error);

  // A map answers the address and size; 0 on success, else the system error.
  std::uint32_t Map(HANDLE device, std::uint8_t kind, std::uint64_t* address, std::uint32_t* size);
  std::uint32_t Unmap(HANDLE device, std::uint8_t kind, std::uint64_t address);
  std::size_t MappedWindows(HANDLE device) const;  // all handles: null

  void DropHandle(HANDLE device);

 private:
  struct Window {
    HANDLE device;
    std::uint8_t kind;
    std::uint64_t address;
  };
  struct Lock {
    HANDLE device;
    std::uint64_t address;
  };

  std::uint32_t frame_count_ = 0;
  std::uint32_t frame_size_ = 0;
  std::uint32_t serial_ = 0;
  std::vector<std::unique_ptr<std::uint8_t[]>> frames_;
  std::vector<Window> windows_;
  std::uint64_t next_window_ = 0;
  std::vector<Lock> locks_;
  std::uint32_t dma_fault_skip_ = 0;
  int dma_fault_count_ = 0;
  std::uint32_t dma_fault_error_ = 0;
};

}  // namespace plat::sim
