// The debug-log reporter: records of severity, source file, line and message written into a
// ring of 1024 records in a block shared with a log reader. Reports go nowhere until a block
// is attached; nothing in the module attaches one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/VYXPrintf.h"

inline constexpr std::size_t kVYXDebugRecordCount = 1024;
inline constexpr std::size_t kVYXDebugUnitCount = 65536;
inline constexpr std::size_t kVYXDebugFileSize = 256;
inline constexpr std::size_t kVYXDebugMessageSize = 512;
inline constexpr std::uint32_t kVYXDebugSeverityCount = 8;
// A severity outside 0 to 7 is recorded as this one.
inline constexpr std::uint32_t kVYXDebugDefaultSeverity = 4;

// One record of the ring (little-endian). The sequence number is written last: a reader sees a
// complete record when it matches.
struct VYXDebugRecord {
  std::int64_t time_us;
  std::uint32_t sequence;
  std::uint32_t unit;
  std::uint32_t unit_enable;  // the unit's enable-table value
  std::uint32_t severity;     // 0 to 7
  std::uint32_t line;
  std::uint8_t reserved[4];  // not written
  char file[kVYXDebugFileSize];  // not terminated when the name fills it
  char message[kVYXDebugMessageSize];
};

// Bytes 0-3 and 8-263 are not touched by the reporter.
struct VYXDebugShare {
  std::uint8_t reserved0[4];
  std::uint32_t sequence;
  std::uint8_t reserved1[256];
  std::uint32_t unit_enable[kVYXDebugUnitCount];  // 0: the unit is off
  VYXDebugRecord records[kVYXDebugRecordCount];
};

inline constexpr std::size_t kVYXDebugRecordTimeOffset = 0;
inline constexpr std::size_t kVYXDebugRecordSequenceOffset = 8;
inline constexpr std::size_t kVYXDebugRecordUnitOffset = 12;
inline constexpr std::size_t kVYXDebugRecordUnitEnableOffset = 16;
inline constexpr std::size_t kVYXDebugRecordSeverityOffset = 20;
inline constexpr std::size_t kVYXDebugRecordLineOffset = 24;
inline constexpr std::size_t kVYXDebugRecordFileOffset = 32;
inline constexpr std::size_t kVYXDebugRecordMessageOffset = 288;
inline constexpr std::size_t kVYXDebugRecordSize = 800;

inline constexpr std::size_t kVYXDebugShareSequenceOffset = 4;
inline constexpr std::size_t kVYXDebugShareUnitEnableOffset = 264;
inline constexpr std::size_t kVYXDebugShareRecordsOffset = 262408;
inline constexpr std::size_t kVYXDebugShareSize = 1081608;

static_assert(offsetof(VYXDebugRecord, time_us) == kVYXDebugRecordTimeOffset);
static_assert(offsetof(VYXDebugRecord, sequence) == kVYXDebugRecordSequenceOffset);
static_assert(offsetof(VYXDebugRecord, unit) == kVYXDebugRecordUnitOffset);
static_assert(offsetof(VYXDebugRecord, unit_enable) == kVYXDebugRecordUnitEnableOffset);
static_assert(offsetof(VYXDebugRecord, severity) == kVYXDebugRecordSeverityOffset);
static_assert(offsetof(VYXDebugRecord, line) == kVYXDebugRecordLineOffset);
static_assert(offsetof(VYXDebugRecord, file) == kVYXDebugRecordFileOffset);
static_assert(offsetof(VYXDebugRecord, message) == kVYXDebugRecordMessageOffset);
static_assert(sizeof(VYXDebugRecord) == kVYXDebugRecordSize);
static_assert(offsetof(VYXDebugShare, sequence) == kVYXDebugShareSequenceOffset);
static_assert(offsetof(VYXDebugShare, unit_enable) == kVYXDebugShareUnitEnableOffset);
static_assert(offsetof(VYXDebugShare, records) == kVYXDebugShareRecordsOffset);
static_assert(sizeof(VYXDebugShare) == kVYXDebugShareSize);

class VYXDebug {
 public:
  // Writes one record into the attached ring: a unit outside 0 to 65535 counts as unit 0, a
  // unit whose enable-table entry is 0 writes nothing; a severity outside 0 to 7 becomes 4; a
  // null file is "unknown", a null format "no message". The message is cut at 511 characters.
  static void Report(std::int32_t unit, std::int32_t severity, const char* file, std::int32_t line,
                     const char* format, ...) VYX_PRINTF_FORMAT(5, 6);

  // The process-wide block the reporter writes into; null (the default) turns reports off.
  // For log readers and tests: nothing in the module attaches a block.
  static void AttachShare(VYXDebugShare* share);
  static VYXDebugShare* GetShare();

  // A record's time: counter ticks in microseconds, in 64-bit integers; 0 when the
  // frequency is 0 (or negative).
  static std::int64_t RecordTime(std::int64_t counter, std::int64_t frequency);
};
