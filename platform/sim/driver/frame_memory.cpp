/*
 * Checks and carries out transfers between host buffers and the board's frames, and keeps lists of
 * the windows and buffer locks of each device handle. The table row found at construction fixes
 * the frame count and size on which both the transfer checks and the size of a frame window rest.
 * A board without a row has no frames, so the range check refuses its transfers.
 */
#include "platform/sim/driver/frame_memory.h"

#include <algorithm>
#include <cstring>

#include "platform/sim/driver/errors.h"

namespace plat::sim {
namespace {

// Window addresses: far above any address a process is given, one block per board and kind.
constexpr std::uint64_t kWindowBase = 0x0000700000000000ull;

std::uint64_t WindowSize(std::uint8_t kind, std::uint32_t frame_count, std::uint32_t frame_size) {
  switch (kind) {
    case 0: return std::uint64_t{frame_count} * frame_size;
    case 1: return kRegisterWindowSize;
    default: return kAuxWindowSize;
  }
}

}  // namespace

const FrameMemoryRow* FindFrameMemory(std::uint32_t board_id) {
  for (const FrameMemoryRow& row : kFrameMemoryTable) {
    if (row.board_id == board_id) return &row;
  }
  return nullptr;
}

FrameMemory::FrameMemory(std::uint32_t board_id, std::uint32_t board_serial) : serial_(board_serial) {
  if (const FrameMemoryRow* row = FindFrameMemory(board_id)) {
    frame_count_ = row->frame_count;
    frame_size_ = row->frame_size;
  }
  frames_.resize(frame_count_);
}

std::uint32_t FrameMemory::ResidentFrames() const {
  return static_cast<std::uint32_t>(std::count_if(frames_.begin(), frames_.end(), [](const auto& f) { return f != nullptr; }));
}

std::uint32_t FrameMemory::Dma(HANDLE device, const DmaOrder& order) {
  if (order.engine >= kDmaEngineCount || order.sync > 1) return kErrorInvalidParameter;
  if (order.host_address == 0) return kErrorInvalidAddress;
  // The sum is taken in 64 bits because in 32 bits offset 0xFFFFFFFF plus 2 bytes would wrap to 1
  // and pass.
  if (order.frame >= frame_count_ || std::uint64_t{order.offset} + order.byte_count > frame_size_) {
    return kErrorInvalidParameter;
  }
  // Only transfers that passed the checks count here. With 2 successes and a count of 1, two go
  // through, the third fails and the fourth passes again; a negative count is not counted down.
  if (dma_fault_count_ != 0) {
    if (dma_fault_skip_ > 0) {
      --dma_fault_skip_;
    } else {
      if (dma_fault_count_ > 0) --dma_fault_count_;
      return dma_fault_error_;
    }
  }
  auto* host = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(order.host_address));
  std::unique_ptr<std::uint8_t[]>& frame = frames_[order.frame];
  if (order.to_host) {
    if (frame) {
      std::memcpy(host, frame.get() + order.offset, order.byte_count);
    } else {
      std::memset(host, 0, order.byte_count);
    }
    // Repeated transfers to one buffer add one entry each, and a release removes a single entry,
    // so each needs its own release.
    if (order.sync == 0) locks_.push_back({device, order.host_address});
  } else if (order.byte_count > 0) {
    // The whole frame is allocated even for a partial write, so the bytes around it read as zeros.
    if (!frame) frame = std::make_unique<std::uint8_t[]>(frame_size_);  // zeroed
    std::memcpy(frame.get() + order.offset, host, order.byte_count);
  } else if (order.sync != 0) {
    const auto lock = std::find_if(locks_.begin(), locks_.end(), [&](const Lock& l) {
      return l.device == device && l.address == order.host_address;
    });
    if (lock != locks_.end()) locks_.erase(lock);
  }
  return 0;
}

void FrameMemory::FailDmaAfter(std::uint32_t successes, int count, std::uint32_t error) {
  dma_fault_skip_ = successes;
  dma_fault_count_ = count;
  dma_fault_error_ = error;
}

std::vector<std::uint64_t> FrameMemory::LockedBuffers(HANDLE device) const {
  std::vector<std::uint64_t> buffers;
  for (const Lock& lock : locks_) {
    if (lock.device == device) buffers.push_back(lock.address);
  }
  return buffers;
}

std::uint32_t FrameMemory::Map(HANDLE device, std::uint8_t kind, std::uint64_t* address, std::uint32_t* size) {
  if (kind > 2) return kErrorInvalidParameter;
  // Counting before use keeps window numbers from 1 upwards, and they are not reused after an
  // unmap. The first window of board serial 1 with kind 1 gets 0x701400001000: serial at bit 36,
  // kind at bit 34, number at bit 12.
  ++next_window_;
  *address = kWindowBase + (std::uint64_t{serial_ & 0xFF} << 36) + (std::uint64_t{kind} << 34) + (next_window_ << 12);
  *size = static_cast<std::uint32_t>(WindowSize(kind, frame_count_, frame_size_));
  windows_.push_back({device, kind, *address});
  return 0;
}

std::uint32_t FrameMemory::Unmap(HANDLE device, std::uint8_t kind, std::uint64_t address) {
  // Handle, kind and address must all match, so one handle cannot unmap another's window.
  const auto window = std::find_if(windows_.begin(), windows_.end(), [&](const Window& w) {
    return w.device == device && w.kind == kind && w.address == address;
  });
  if (window == windows_.end()) return kErrorInvalidAddress;
  windows_.erase(window);
  return 0;
}

std::size_t FrameMemory::MappedWindows(HANDLE device) const {
  return static_cast<std::size_t>(std::count_if(windows_.begin(), windows_.end(), [device](const Window& w) {
    return device == nullptr || w.device == device;
  }));
}

void FrameMemory::DropHandle(HANDLE device) {
  std::erase_if(windows_, [device](const Window& w) { return w.device == device; });
  std::erase_if(locks_, [device](const Lock& l) { return l.device == device; });
}

}  // namespace plat::sim
