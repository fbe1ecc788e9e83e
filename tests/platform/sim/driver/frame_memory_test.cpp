// Simulated frame memory, memory windows and DMA: the bounds a transfer is checked against,
// frames resident only once written, locks by device handle, and windows that an unmap
// must name.
#include "tests/platform/sim/driver/fixture.h"

#include <numeric>

namespace {

constexpr std::uint32_t kFrameSize = 8 * 1024 * 1024;  // the default board's frames
constexpr std::uint32_t kFrames = 56;

// DMA request (Id 5): engine 24, host address 32, frame 40, bytes 44, offset 48, sync 72.
Record DmaRecord(std::uint32_t flags, std::uint32_t engine, const void* host, std::uint32_t frame,
                 std::uint32_t bytes, std::uint32_t offset, std::uint8_t sync, const plat::GUID& set = kType8Guid) {
  Record r = Head(80, set, 5, flags);
  Put32(r, 24, engine);
  Put64(r, 32, reinterpret_cast<std::uintptr_t>(host));
  Put32(r, 40, frame);
  Put32(r, 44, bytes);
  Put32(r, 48, offset);
  r[72] = sync;
  return r;
}

// Memory request (Id 2): address 24, size 32, kind 40.
Record MemoryRecord(std::uint32_t flags, std::uint8_t kind, std::uint64_t address = 0) {
  Record r = Head(48, kType8Guid, 2, flags);
  Put64(r, 24, address);
  r[40] = kind;
  return r;
}

class FrameMemoryTest : public SimDriverTest {
 protected:
  void SetUp() override {
    SimDriverTest::SetUp();
    h_ = OpenBoard(kType8Guid, 0);
    ASSERT_NE(h_, plat::INVALID_HANDLE_VALUE);
  }
  plat::BOOL Dma(std::uint32_t flags, const void* host, std::uint32_t frame, std::uint32_t bytes,
                 std::uint32_t offset, std::uint8_t sync = 1, std::uint32_t engine = 0) {
    Record r = DmaRecord(flags, engine, host, frame, bytes, offset, sync);
    return Send(h_, kKsCode, r);
  }
  plat::HANDLE h_ = plat::INVALID_HANDLE_VALUE;
};

TEST_F(FrameMemoryTest, DmaRoundTripAndFramesResidentOnlyOnceWritten) {
  std::vector<std::uint8_t> out(4096);
  std::iota(out.begin(), out.end(), std::uint8_t{7});
  EXPECT_EQ(machine().ResidentFrames({8, 0}), 0u);
  ASSERT_TRUE(Dma(2, out.data(), 3, 4096, kFrameSize - 4096));
  EXPECT_EQ(machine().ResidentFrames({8, 0}), 1u);
  std::vector<std::uint8_t> back(4096, 0xEE);
  ASSERT_TRUE(Dma(1, back.data(), 3, 4096, kFrameSize - 4096));
  EXPECT_EQ(back, out);
  // A frame never written reads as zeros and stays without memory.
  ASSERT_TRUE(Dma(1, back.data(), kFrames - 1, 4096, 0));
  EXPECT_EQ(back, std::vector<std::uint8_t>(4096, 0));
  EXPECT_EQ(machine().ResidentFrames({8, 0}), 1u);
}

TEST_F(FrameMemoryTest, TransfersBeyondFrameMemoryAreRefused) {
  std::vector<std::uint8_t> buffer(16);
  struct Case {
    const char* what;
    Record record;
    std::uint32_t error;
  };
  Record zero_field = DmaRecord(1, 0, buffer.data(), 0, 16, 0, 1);
  Put32(zero_field, 64, 1);
  Record unnamed = DmaRecord(1, 0, buffer.data(), 0, 16, 0, 1);
  unnamed[79] = 1;
  const Case cases[] = {
      {"frame at the count", DmaRecord(1, 0, buffer.data(), kFrames, 16, 0, 1), 87},
      {"offset plus bytes one past the frame", DmaRecord(2, 0, buffer.data(), 0, 16, kFrameSize - 15, 1), 87},
      {"offset plus bytes wrapping 32 bits", DmaRecord(1, 0, buffer.data(), 0, 16, 0xFFFFFFF8u, 1), 87},
      {"null host address", DmaRecord(1, 0, nullptr, 0, 16, 0, 1), 487},
      {"engine 8", DmaRecord(1, 8, buffer.data(), 0, 16, 0, 1), 87},
      {"sync byte 2", DmaRecord(1, 0, buffer.data(), 0, 16, 0, 2), 87},
      {"the field at 64 not 0", zero_field, 87},
      {"an unnamed byte not 0", unnamed, 87},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record r = c.record;
    EXPECT_FALSE(Send(h_, kKsCode, r));
    EXPECT_EQ(plat::GetLastError(), c.error);
  }
  EXPECT_EQ(machine().ResidentFrames({8, 0}), 0u);
  // A board without frame memory (an older model) refuses every transfer.
  plat::sim::BoardSpec older = Spec(2);
  older.board_id = 0x10120900;
  machine().AddBoard(older);
  plat::HANDLE h2 = OpenBoard(kType2Guid, 0);
  Record first = DmaRecord(1, 0, buffer.data(), 0, 16, 0, 1, kType2Guid);
  EXPECT_FALSE(Send(h2, kKsCode, first));
  EXPECT_EQ(plat::GetLastError(), 87u);
}

TEST_F(FrameMemoryTest, LocksAreKeptPerHandleUntilReleased) {
  std::vector<std::uint8_t> a(64), b(64);
  ASSERT_TRUE(Dma(1, a.data(), 0, 64, 0, 0));  // card to host without sync: locks
  ASSERT_TRUE(Dma(1, b.data(), 0, 64, 0, 0));
  ASSERT_TRUE(Dma(1, b.data(), 0, 64, 0, 1));  // with sync: no lock
  const auto address = [](const std::vector<std::uint8_t>& v) { return reinterpret_cast<std::uintptr_t>(v.data()); };
  EXPECT_EQ(machine().LockedBuffers(h_), (std::vector<std::uint64_t>{address(a), address(b)}));
  ASSERT_TRUE(Dma(2, a.data(), 0, 0, 0, 1));  // host to card, 0 bytes, sync: release
  EXPECT_EQ(machine().LockedBuffers(h_), (std::vector<std::uint64_t>{address(b)}));
  ASSERT_TRUE(Dma(2, a.data(), 0, 0, 0, 1));  // nothing to release: still fine
  plat::CloseDeviceHandle(h_);
  EXPECT_TRUE(machine().LockedBuffers(h_).empty());
}

TEST_F(FrameMemoryTest, WindowsMapToTokenAddressesThatAnUnmapMustName) {
  struct Kind {
    std::uint8_t kind;
    std::uint32_t size;
  };
  const Kind kinds[] = {{0, kFrames * kFrameSize}, {1, 0x4000}, {2, 0x100000}};
  std::vector<std::uint64_t> addresses;
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.kind);
    Record map = MemoryRecord(1, k.kind);
    ASSERT_TRUE(Send(h_, kKsCode, map));
    EXPECT_NE(Get64(map, 24), 0u);
    EXPECT_EQ(Get32(map, 32), k.size);
    addresses.push_back(Get64(map, 24));
  }
  EXPECT_NE(addresses[0], addresses[1]);
  EXPECT_EQ(machine().MappedWindows({8, 0}), 3u);
  // The wrong kind, an address never mapped, and another handle's window are refused.
  Record wrong_kind = MemoryRecord(2, 1, addresses[0]);
  EXPECT_FALSE(Send(h_, kKsCode, wrong_kind));
  EXPECT_EQ(plat::GetLastError(), 487u);
  Record never = MemoryRecord(2, 0, addresses[0] + 4096);
  EXPECT_FALSE(Send(h_, kKsCode, never));
  plat::HANDLE other = OpenBoard(kType8Guid, 0);
  Record foreign = MemoryRecord(2, 0, addresses[0]);
  EXPECT_FALSE(Send(other, kKsCode, foreign));
  Record kind3 = MemoryRecord(1, 3);
  EXPECT_FALSE(Send(h_, kKsCode, kind3));
  EXPECT_EQ(plat::GetLastError(), 87u);

  Record unmap = MemoryRecord(2, 0, addresses[0]);
  EXPECT_TRUE(Send(h_, kKsCode, unmap));
  Record again = MemoryRecord(2, 0, addresses[0]);
  EXPECT_FALSE(Send(h_, kKsCode, again));
  EXPECT_EQ(machine().MappedWindows({8, 0}), 2u);
  plat::CloseDeviceHandle(h_);
  EXPECT_EQ(machine().MappedWindows({8, 0}), 0u);
}

}  // namespace

#include "device/BoardCapabilities.h"
#include "device/BoardNames.h"

namespace {

// The simulator keeps its own facts of each model's frame memory; they agree with the
// device library's capability tables for every known board ID and for unknown ones.
TEST(FrameMemoryTable, AgreesWithTheBoardCapabilityTables) {
  std::vector<QVB7BoardID> ids;
  for (const BoardNameRow& row : BoardNameTable) ids.push_back(row.id);
  ids.push_back(0x10266403);  // unknown
  std::size_t with_memory = 0;
  for (const QVB7BoardID id : ids) {
    SCOPED_TRACE(id);
    const plat::sim::FrameMemoryRow* row = plat::sim::FindFrameMemory(id);
    EXPECT_EQ(row ? row->frame_count : 0u, BoardFrameBufferCount(id));
    EXPECT_EQ(row ? row->frame_size : 0u, BoardFrameBufferSize(id));
    if (row) ++with_memory;
  }
  EXPECT_EQ(with_memory, std::size(plat::sim::kFrameMemoryTable));
}

TEST_F(FrameMemoryTest, AnInjectedDmaFaultBreaksOffAfterTheGivenNumberOfTransfers) {
  std::vector<std::uint8_t> out(64, 0xAB);
  std::vector<std::uint8_t> back(64, 0x11);
  ASSERT_TRUE(Dma(2, out.data(), 0, 64, 0));
  ASSERT_TRUE(machine().FailDmaAfter({8, 0}, 2, 1));
  // A DMA that the checks refuse does not count towards the two.
  EXPECT_FALSE(Dma(1, nullptr, 0, 64, 0));
  EXPECT_TRUE(Dma(1, back.data(), 0, 64, 0));
  EXPECT_TRUE(Dma(1, back.data(), 0, 64, 0));
  std::fill(back.begin(), back.end(), 0x11);
  EXPECT_FALSE(Dma(1, back.data(), 0, 64, 0));
  EXPECT_EQ(plat::GetLastError(), 31u);  // ERROR_GEN_FAILURE
  EXPECT_EQ(back, std::vector<std::uint8_t>(64, 0x11));  // nothing moved
  EXPECT_TRUE(Dma(1, back.data(), 0, 64, 0));            // one failure only
  EXPECT_EQ(back, out);

  ASSERT_TRUE(machine().FailDmaAfter({8, 0}, 0, -1));
  EXPECT_FALSE(Dma(2, out.data(), 0, 64, 0));
  EXPECT_FALSE(Dma(1, back.data(), 0, 64, 0));
  machine().ClearFaults();
  EXPECT_TRUE(Dma(1, back.data(), 0, 64, 0));
  EXPECT_FALSE(machine().FailDmaAfter({8, 7}, 0, 1));
}

}  // namespace
