// The document the test host builds from the module's deliveries: the image description
// the module gave at Start (bitmap at depth 1 with one plane; grayscale, indexed colour with
// its three colour tables, and RGB at depth 8), and the pixels each advance-state call hands
// over, checked field by field against that description. With read-back asked for, the
// host writes the stored pixels of the band into the module's buffer instead.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/testhost/host_buffers.h"

namespace testhost {

class HostImage {
 public:
  // Takes the image description from the record; false (with a complaint) when it is not
  // one the host can make a document of.
  bool Describe(const plat::host::AcquireRecord& record);
  // One advance-state call: checks the rectangle and plane fields and copies the pixels.
  plat::host::OSErr Advance(const plat::host::AcquireRecord& record, const HostBuffers& buffers);

  bool described() const { return described_; }
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  int planes() const { return planes_; }
  int mode() const { return mode_; }
  int depth() const { return depth_; }
  // Bytes of one stored row: planes per pixel at depth 8, eight pixels a byte at depth 1.
  std::int64_t row_bytes() const { return row_bytes_; }
  // The indexed image's colour tables.
  const std::array<std::uint8_t, 256>& red_lut() const { return red_; }
  const std::array<std::uint8_t, 256>& green_lut() const { return green_; }
  const std::array<std::uint8_t, 256>& blue_lut() const { return blue_; }
  int read_backs() const { return read_backs_; }
  bool delivered() const { return deliveries_ > 0; }
  int deliveries() const { return deliveries_; }
  // Interleaved 8-bit samples, planes per pixel, rows top to bottom (at depth 1 the packed
  // rows, most significant bit first).
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

  std::vector<std::string> complaints;

 private:
  plat::host::OSErr Refuse(const std::string& why);

  bool described_ = false;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  int planes_ = 0;
  int mode_ = 0;
  int depth_ = 0;
  std::int64_t row_bytes_ = 0;
  int deliveries_ = 0;
  int read_backs_ = 0;
  std::array<std::uint8_t, 256> red_{};
  std::array<std::uint8_t, 256> green_{};
  std::array<std::uint8_t, 256> blue_{};
  std::vector<std::uint8_t> pixels_;
};

}  // namespace testhost
