/*
 * Reuses the present block while it is large enough and replaces it otherwise, so a request that
 * fits keeps both the address and the old bytes.
 */
#include "streams/StreamsBuffer.h"

#include <limits>
#include <new>

void StreamsBuffer::SetSize(std::uint32_t n) {
  if (capacity_ < n) {
    Allocate(n);
  }
  size_ = n;
}

void StreamsBuffer::SetSizeAligned(std::uint32_t n) {
  alignment_ = kAlignment;
  const std::uint64_t need = static_cast<std::uint64_t>(n) + kAlignedSlack;
  if (capacity_ < need) {
    Allocate(need);
  }
  size_ = n;
}

void StreamsBuffer::Release() {
  data_.reset();
  size_ = 0;
  capacity_ = 0;
}

void StreamsBuffer::Allocate(std::uint64_t bytes) {
  // Releasing first leaves the buffer empty if a throw follows.
  Release();
  if (bytes > std::numeric_limits<std::uint32_t>::max()) {
    throw std::bad_alloc();
  }
  if (bytes != 0) {
    data_.reset(new std::uint8_t[bytes]);
  }
  capacity_ = static_cast<std::uint32_t>(bytes);
}
