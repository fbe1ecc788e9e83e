// The simulated raster position and output timing: register 14 at power-on, the line counter
// (18) and the field bit (21 bit 23) on the virtual clock, and the never-repeating counter.
#include "tests/platform/sim/driver/fixture.h"

#include <set>

#include "platform/clock.h"

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;

// Moves the virtual clock to the next start of a frame of `frame_ticks` (a whole number).
std::int64_t AlignToFrame(std::int64_t frame_ticks) {
  const std::int64_t now = plat::clock::NowTicks();
  const std::int64_t start = (now / frame_ticks + 1) * frame_ticks;
  plat::clock::Advance(start - now);
  return start;
}

TEST_F(SimDriverTest, OutputTimingPowersOnAtItsDefault) {
  EXPECT_EQ(machine().Register({8, 0}, 14), 0x08001000u);
}

struct RasterCase {
  const char* what;
  std::uint32_t global_control;  // register 0
  std::int64_t frame_ticks;      // 10^7 / frames per second, whole for these rates
  std::uint32_t lines;           // lines of a frame
  bool fields;
};

// Register 0: rate bits 0-2 (bit 3 at 22), standard bits 7-9, dual-link bit 15.
const RasterCase kRasters[] = {
    {"1080i 50 (standard 0, rate 5)", 0x00000005, kTicksPerSecond / 25, 1125, true},
    {"1080p 25 (standard 4)", 0x00000205, kTicksPerSecond / 25, 1125, false},
    {"720p 50 (standard 1, rate 8)", 0x00400080, kTicksPerSecond / 50, 750, false},
    {"625i 50 (standard 3)", 0x00000185, kTicksPerSecond / 25, 625, true},
    {"1080p 50 dual link (bit 15)", 0x00008005, kTicksPerSecond / 25, 1125, false},
    {"2048 x 1556 psf 25 (standard 5)", 0x00000285, kTicksPerSecond / 25, 1650, true},
};

TEST_F(SimDriverTest, LineCounterAndFieldFollowTheVirtualClock) {
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  ASSERT_NE(h, plat::INVALID_HANDLE_VALUE);
  auto line = [&] {
    std::uint32_t v = 0;
    EXPECT_TRUE(ReadRegister(h, kType8Guid, kKsCode, 18, &v));
    return v;
  };
  auto field = [&] {
    std::uint32_t v = 0;
    EXPECT_TRUE(ReadRegister(h, kType8Guid, kKsCode, 21, &v));
    return (v >> 23) & 1;
  };
  for (const RasterCase& c : kRasters) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(machine().SetRegister({8, 0}, 0, c.global_control));
    const std::int64_t start = AlignToFrame(c.frame_ticks);
    EXPECT_EQ(line(), 1u);
    EXPECT_EQ(field(), 0u);
    // The last tick of line 1, then the first of line 2 (line n starts at (n-1) * frame / lines).
    const std::int64_t line2 = (c.frame_ticks + c.lines - 1) / c.lines;
    plat::clock::Advance(line2 - 1);
    EXPECT_EQ(line(), 1u);
    plat::clock::Advance(1);
    EXPECT_EQ(line(), 2u);
    // Half way: the second field begins on rasters with fields.
    plat::clock::Advance(start + c.frame_ticks / 2 - 1 - plat::clock::NowTicks());
    EXPECT_EQ(field(), 0u);
    plat::clock::Advance(1);
    EXPECT_EQ(field(), c.fields ? 1u : 0u);
    EXPECT_EQ(line(), c.lines / 2 + 1);  // floor(lines / 2) lines have passed
    // The last line, then the next frame's first.
    plat::clock::Advance(start + c.frame_ticks - 1 - plat::clock::NowTicks());
    EXPECT_EQ(line(), c.lines);
    plat::clock::Advance(1);
    EXPECT_EQ(line(), 1u);
    EXPECT_EQ(field(), 0u);
  }
  plat::CloseDeviceHandle(h);
}

TEST_F(SimDriverTest, ReadsDoNotMoveTheClockSoTheLineRepeats) {
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  plat::clock::Advance(12345);  // somewhere inside a 1080i 59.94 frame
  const std::int64_t before = plat::clock::NowTicks();
  std::uint32_t first = 0;
  std::uint32_t second = 1;
  ASSERT_TRUE(ReadRegister(h, kType8Guid, kKsCode, 18, &first));
  ASSERT_TRUE(ReadRegister(h, kType8Guid, kKsCode, 18, &second));
  EXPECT_EQ(first, second);
  EXPECT_GE(first, 1u);
  EXPECT_LE(first, 1125u);
  EXPECT_EQ(plat::clock::NowTicks(), before);
  plat::CloseDeviceHandle(h);
}

TEST_F(SimDriverTest, ARunningLineCounterNeverRepeatsAReading) {
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  machine().EditBoard({8, 0}, [](plat::sim::Board& board) { board.line_counter().SetRuns(true); });
  std::set<std::uint32_t> seen;
  for (int i = 0; i < 5000; ++i) {
    std::uint32_t v = 0;
    ASSERT_TRUE(ReadRegister(h, kType8Guid, kKsCode, 18, &v));
    EXPECT_TRUE(seen.insert(v).second) << "line " << v << " came round again at read " << i;
  }
  plat::CloseDeviceHandle(h);
}

TEST_F(SimDriverTest, NoRasterWithoutAKnownRateOrStandard) {
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  for (std::uint32_t global_control : {0x00000000u /* rate 0 */, 0x00000304u /* standard 6 */}) {
    ASSERT_TRUE(machine().SetRegister({8, 0}, 0, global_control));
    std::uint32_t v = 0xBAD;
    ASSERT_TRUE(ReadRegister(h, kType8Guid, kKsCode, 18, &v));
    EXPECT_EQ(v, 0u) << global_control;
  }
  plat::CloseDeviceHandle(h);
}

}  // namespace
