/*
 * Checks that debug reports land in a shared memory block in the exact layout its readers expect.
 * The fixture attaches a zeroed block before each test and detaches it afterwards; tests enable
 * units, send reports and read the records back by offset. A report for an enabled unit raises the
 * counter, and the new value modulo 1024 selects the record it fills. The conversion from clock
 * ticks to record time is tested separately and needs no block.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "system/VYXDebug.h"

namespace {

// The block as a log reader sees it: raw bytes at fixed offsets, independent of the structs.
constexpr std::size_t kSequenceCounter = 4;
// One 32-bit word per unit, for 65536 units: 264 + 4 * 65536 = 262408, which is where the records
// start.
constexpr std::size_t kEnableTable = 264;
constexpr std::size_t kRecords = 262408;
constexpr std::size_t kRecordSize = 800;
// The records end the block: 262408 + 1024 * 800 = 1081608.
constexpr std::size_t kBlockSize = 1081608;

// An unpacked copy of one record, so later reports do not change it.
struct RawRecord {
  std::int64_t time;
  std::uint32_t sequence;
  std::uint32_t unit;
  std::uint32_t enable;
  std::uint32_t severity;
  std::uint32_t line;
  std::string file;  // all 256 bytes up to the first NUL
  std::string message;
};

class DebugReport : public testing::Test {
 protected:
  void SetUp() override {
    // Clearing and comparing work on kBlockSize raw bytes, so the struct must have exactly that
    // size.
    static_assert(sizeof(VYXDebugShare) == kBlockSize);
    block_ = std::make_unique<VYXDebugShare>();
    std::memset(block_.get(), 0, kBlockSize);
    VYXDebug::AttachShare(block_.get());
  }
  // Detaching comes before block_ is freed, so no later report can write through a dangling
  // pointer.
  void TearDown() override { VYXDebug::AttachShare(nullptr); }

  std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(block_.get()); }

  // Copying the bytes avoids reading the block through a pointer of another type.
  template <typename T>
  T Read(std::size_t offset) {
    T value;
    std::memcpy(&value, Bytes() + offset, sizeof value);
    return value;
  }

  // Any nonzero value enables the unit, and it is also copied into each of the unit's records.
  // Unit 7 has its word at 264 + 28 = 292.
  void Enable(std::uint32_t unit, std::uint32_t value) {
    std::memcpy(Bytes() + kEnableTable + 4 * unit, &value, 4);
  }

  std::uint32_t Counter() { return Read<std::uint32_t>(kSequenceCounter); }

  // Takes the index of the record, not its sequence number; the two differ from sequence 1024 on.
  RawRecord Record(std::size_t slot) {
    const std::size_t base = kRecords + slot * kRecordSize;
    RawRecord r;
    r.time = Read<std::int64_t>(base + 0);
    r.sequence = Read<std::uint32_t>(base + 8);
    r.unit = Read<std::uint32_t>(base + 12);
    r.enable = Read<std::uint32_t>(base + 16);
    r.severity = Read<std::uint32_t>(base + 20);
    r.line = Read<std::uint32_t>(base + 24);
    r.file.assign(reinterpret_cast<const char*>(Bytes() + base + 32), 256);
    // Without a NUL, find returns npos and the minimum keeps all 256 characters.
    r.file.resize(std::min<std::size_t>(r.file.find('\0'), 256));
    r.message = reinterpret_cast<const char*>(Bytes() + base + 288);
    return r;
  }

  std::unique_ptr<VYXDebugShare> block_;
};

// The counter is raised before the slot is chosen, so the first report in a zeroed block goes to
// record 1, not record 0.
TEST_F(DebugReport, LandsAtTheBlocksOffsets) {
  Enable(7, 0x55);
  plat::clock::AdvanceMilliseconds(1234);
  VYXDebug::Report(7, 2, "node.cpp", 42, "value %d of %s", 5, "seven");
  EXPECT_EQ(Counter(), 1u);
  const RawRecord r = Record(1);
  EXPECT_EQ(r.sequence, 1u);
  EXPECT_EQ(r.unit, 7u);
  EXPECT_EQ(r.enable, 0x55u);
  EXPECT_EQ(r.severity, 2u);
  EXPECT_EQ(r.line, 42u);
  EXPECT_EQ(r.file, "node.cpp");
  EXPECT_EQ(r.message, "value 5 of seven");
  // Ticks divided by ticks per microsecond. The virtual clock stands still between the report and
  // this reading, so the values match exactly.
  EXPECT_EQ(r.time, plat::clock::NowTicks() / (plat::clock::kVirtualFrequency / 1000000));
  // 1234 ms are 1234000 microseconds; other tests may have advanced the clock already, hence a
  // lower bound.
  EXPECT_GE(r.time, 1234000);
}

TEST_F(DebugReport, LeavesTheReservedBytesAlone) {
  std::memset(Bytes(), 0xAB, 4);
  std::memset(Bytes() + 8, 0xCD, 256);
  // Bytes 28 to 31 of a record lie between the line number and the file name. Record 1 is marked
  // because the first report goes there.
  std::memset(Bytes() + kRecords + kRecordSize + 28, 0xEF, 4);
  Enable(0, 1);
  VYXDebug::Report(0, 0, "f", 1, "m");
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(Bytes()[i], 0xAB);
  for (std::size_t i = 8; i < 264; ++i) EXPECT_EQ(Bytes()[i], 0xCD);
  for (std::size_t i = 28; i < 32; ++i) EXPECT_EQ(Bytes()[kRecords + kRecordSize + i], 0xEF);
  EXPECT_EQ(Record(1).sequence, 1u);
}

// A unit outside 0 to 65535 is reported as unit 0, with the enable value of unit 0. A severity
// outside 0 to 7 is recorded as 4, while 7 itself is kept.
TEST_F(DebugReport, UnitsAndSeveritiesOutOfRange) {
  Enable(0, 9);
  struct Case {
    std::int32_t unit;
    std::int32_t severity;
    std::uint32_t recorded_severity;
  };
  const Case cases[] = {{70000, 9, 4}, {-1, -1, 4}, {65536, 7, 7}, {0, 8, 4}};
  std::size_t slot = 1;
  for (const Case& c : cases) {
    VYXDebug::Report(c.unit, c.severity, "f", 1, "m");
    const RawRecord r = Record(slot++);
    EXPECT_EQ(r.unit, 0u) << c.unit;
    EXPECT_EQ(r.enable, 9u) << c.unit;
    EXPECT_EQ(r.severity, c.recorded_severity) << c.severity;
  }
}

TEST_F(DebugReport, DisabledUnitsAndNoBlockWriteNothing) {
  Enable(0, 1);
  Enable(65535, 1);
  // The whole block is compared, so a report that only raised the counter would be noticed too.
  const std::vector<std::uint8_t> before(Bytes(), Bytes() + kBlockSize);
  VYXDebug::Report(3, 1, "f", 1, "m");
  VYXDebug::Report(65534, 1, "f", 1, "m");
  VYXDebug::AttachShare(nullptr);
  // Unit 0 is enabled, so only the detached block can stop this report.
  VYXDebug::Report(0, 1, "f", 1, "m");
  EXPECT_TRUE(std::memcmp(before.data(), Bytes(), kBlockSize) == 0);
  VYXDebug::AttachShare(block_.get());
  VYXDebug::Report(65535, 1, "f", 1, "m");
  // The dropped reports used up no sequence number: the next one still goes to record 1.
  EXPECT_EQ(Record(1).unit, 65535u);
}

TEST_F(DebugReport, DefaultTextsAndCutTexts) {
  Enable(1, 1);
  VYXDebug::Report(1, 1, nullptr, 5, nullptr);
  EXPECT_EQ(Record(1).file, "unknown");
  EXPECT_EQ(Record(1).message, "no message");

  // Both texts are longer than their fields: 256 bytes for the file, and 512 for the message
  // including its terminator.
  const std::string long_file(300, 'f');
  const std::string long_message(600, 'm');
  VYXDebug::Report(1, 1, long_file.c_str(), 5, "%s", long_message.c_str());
  const std::size_t base = kRecords + 2 * kRecordSize;
  // The file fills its 256 bytes without a terminator; the message keeps 511 characters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Bytes() + base + 32), 256),
            long_file.substr(0, 256));
  EXPECT_EQ(Record(2).message, long_message.substr(0, 511));

  // A shorter name clears what a longer one left.
  VYXDebug::Report(1, 1, "short", 5, "m");
  EXPECT_EQ(Record(3).file, "short");
}

// Sequence 1024 goes to record 0 and 1025 to record 1, while the counter runs on without wrapping.
// Record 2 still holds the second report.
TEST_F(DebugReport, WrapsAfter1024Records) {
  Enable(2, 1);
  for (std::uint32_t i = 1; i <= 1025; ++i)
    VYXDebug::Report(2, 1, "f", static_cast<std::int32_t>(i), "r");
  EXPECT_EQ(Counter(), 1025u);
  EXPECT_EQ(Record(0).sequence, 1024u);
  EXPECT_EQ(Record(0).line, 1024u);
  EXPECT_EQ(Record(1).sequence, 1025u);  // the first record, overwritten
  EXPECT_EQ(Record(1).line, 1025u);
  EXPECT_EQ(Record(2).sequence, 2u);
  EXPECT_EQ(Record(1023).sequence, 1023u);
}

// The 800 reports fit in the 1024 records, so none is overwritten and each sequence number must be
// found in the slot of the same number.
TEST_F(DebugReport, ConcurrentWritersTakeTheirOwnSlots) {
  Enable(4, 1);
  constexpr int kThreads = 4;
  constexpr int kEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) VYXDebug::Report(4, 1, "thread", t, "report %d", i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(Counter(), static_cast<std::uint32_t>(kThreads * kEach));
  std::set<std::string> seen;
  for (std::size_t slot = 1; slot <= kThreads * kEach; ++slot) {
    const RawRecord r = Record(slot);
    EXPECT_EQ(r.sequence, slot);
    // The line number holds the thread's index, so a key such as 2/report 17 is unique. A repeated
    // key would mean that writers shared a slot or mixed their fields.
    EXPECT_TRUE(seen.insert(std::to_string(r.line) + "/" + r.message).second);
  }
}

// Whole seconds and the remainder are converted apart: 10 ticks at 3 per second are 3 s with 1
// tick over, giving 3000000 + 333333. A negative count gives 0, as does a frequency of zero or
// less.
TEST(DebugRecordTime, Arithmetic) {
  struct Case {
    std::int64_t counter;
    std::int64_t frequency;
    std::int64_t microseconds;
  };
  const Case cases[] = {
      {3579545, 3579545, 1000000},
      {3 * 3579545 + 1, 3579545, 3000000},
      {10, 3, 3333333},
      {15'000'000, 10'000'000, 1'500'000},
      {123, 0, 0},  // no frequency: time 0
      {123, -5, 0},
      {-7, 10, 0},
      // Whole seconds and the remainder apart: no product overflows.
      {INT64_MAX, 10'000'000, 922337203685477580},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VYXDebug::RecordTime(c.counter, c.frequency), c.microseconds)
        << c.counter << " / " << c.frequency;
  }
}

}  // namespace
