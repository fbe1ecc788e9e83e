// The document the test host builds from the module's deliveries: the image description
// the module gave at Start, and the pixels each advance-state call hands over, checked
// field by field against that description.
#pragma once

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
  bool delivered() const { return deliveries_ > 0; }
  int deliveries() const { return deliveries_; }
  // Interleaved 8-bit samples, planes per pixel, rows top to bottom.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

  std::vector<std::string> complaints;

 private:
  plat::host::OSErr Refuse(const std::string& why);

  bool described_ = false;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  int planes_ = 0;
  int mode_ = 0;
  int deliveries_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace testhost
