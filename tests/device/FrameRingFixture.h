// The simulated machine with one opened card for the frame-ring tests: decoding helpers for
// the logged request bytes (little-endian at literal offsets) and the 1080i 59.94 frame clock.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "device/CQVB7Card.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "tests/device/DeviceFixture.h"

inline std::uint32_t Get32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[at + i];
  return v;
}
inline std::uint64_t Get64(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return Get32(bytes, at) | static_cast<std::uint64_t>(Get32(bytes, at + 4)) << 32;
}
inline bool ZeroFrom(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

constexpr std::uint32_t kRowBytes = 5120;  // 1920 pixels of v210
constexpr std::uint32_t kFrameBytes = kRowBytes * 1080;
// Frame k of 29.97 frames a second starts at ceil(k x 1001 x 10^7 / 30000) ticks.
inline std::int64_t FrameTime(std::int64_t k) { return (k * 1001000 + 2) / 3; }

class FrameRingTest : public DeviceTest {
 protected:
  void OpenCard(bool display_errors = false) {
    key_ = machine().AddBoard(Spec(8));
    card_ = std::make_unique<CQVB7Card>(0, display_errors, 0x108, nullptr);
    ASSERT_TRUE(card_->IsOpen());
    machine().ClearLogs();
  }
  void TearDown() override {
    card_.reset();
    DeviceTest::TearDown();
  }
  std::vector<LoggedRequest> Requests() { return Log(key_); }
  // Runs the clock to frame tick `k` exactly.
  static void RunToFrame(std::int64_t k) { plat::clock::Advance(FrameTime(k) - plat::clock::NowTicks()); }
  static std::int64_t NextFrame() {
    std::int64_t k = 1;
    while (FrameTime(k) <= plat::clock::NowTicks()) ++k;
    return k;
  }
  QVB7FrameRingTransfer CaptureRecord(void* buffer, std::uint32_t size, bool flip) {
    QVB7FrameRingTransfer t{};
    t.channelSpec = kQVB7ChannelSpecCapture1;
    t.videoBuffer = reinterpret_cast<std::uintptr_t>(buffer);
    t.videoBufferSize = size;
    t.field44 = 1;
    t.field60 = 0xFFFFFFFFu;
    t.field72 = 1;
    t.frameBufferFormat = kQVB7Fbf10BitYCbCr;
    t.bottomUp = flip ? 1 : 0;
    t.field148 = 1;
    t.rowBytes = kRowBytes;
    t.byteCount = kFrameBytes;
    return t;
  }

  std::unique_ptr<CQVB7Card> card_;
  BoardKey key_;
};

