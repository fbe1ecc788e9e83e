// A growable byte allocation with the image's alignment rule: the image's pixel and
// auxiliary buffers. Resizing never keeps the old bytes when it allocates anew.
#pragma once

#include <cstdint>
#include <memory>

class StreamsBuffer {
 public:
  // Slack that an aligned sizing adds so that the first aligned address still leaves
  // room for the whole size, and the alignment it sets.
  static constexpr std::uint32_t kAlignedSlack = 1024;
  static constexpr std::uint32_t kAlignment = 512;

  StreamsBuffer() = default;
  StreamsBuffer(const StreamsBuffer&) = delete;
  StreamsBuffer& operator=(const StreamsBuffer&) = delete;
  virtual ~StreamsBuffer() = default;

  // Size n; allocates exactly n bytes (none for 0) when the capacity is smaller.
  void SetSize(std::uint32_t n);
  // Size n; allocates n + kAlignedSlack bytes when the capacity is smaller; alignment 512.
  // An n whose slack would not fit in 32 bits fails as an allocation would.
  void SetSizeAligned(std::uint32_t n);
  // Frees the allocation: no data, size and capacity 0. The alignment stays.
  void Release();

  // When an allocation fails the buffer is left empty and std::bad_alloc propagates.
  std::uint8_t* Data() const { return data_.get(); }
  std::uint32_t Size() const { return size_; }
  std::uint32_t Capacity() const { return capacity_; }
  std::uint32_t Alignment() const { return alignment_; }

 private:
  void Allocate(std::uint64_t bytes);

  std::unique_ptr<std::uint8_t[]> data_;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
  std::uint32_t alignment_ = 1;
};
