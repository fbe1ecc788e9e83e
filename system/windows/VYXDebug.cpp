#include "system/VYXDebug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "system/VYXAtomic.h"
#include "system/VYXSystemTime.h"

namespace {

std::atomic<VYXDebugShare*> g_share{nullptr};

// Copies the name into the field and fills the rest with NULs; a name of the field's size or
// longer fills it without a terminator.
void CopyFileName(char (&field)[kVYXDebugFileSize], const char* name) {
  std::size_t i = 0;
  for (; i < kVYXDebugFileSize && name[i] != '\0'; ++i) field[i] = name[i];
  for (; i < kVYXDebugFileSize; ++i) field[i] = '\0';
}

}  // namespace

void VYXDebug::AttachShare(VYXDebugShare* share) {
  g_share.store(share, std::memory_order_release);
}

VYXDebugShare* VYXDebug::GetShare() { return g_share.load(std::memory_order_acquire); }

std::int64_t VYXDebug::RecordTime(std::int64_t counter, std::int64_t frequency) {
  if (frequency <= 0) return 0;
  // Whole seconds and the remainder apart, so that the product keeps its precision. Unsigned
  // arithmetic: a counter far beyond any real one wraps instead of overflowing.
  const std::uint64_t c = static_cast<std::uint64_t>(counter < 0 ? 0 : counter);
  const std::uint64_t f = static_cast<std::uint64_t>(frequency);
  return static_cast<std::int64_t>(c / f * 1000000u + c % f * 1000000u / f);
}

void VYXDebug::Report(std::int32_t unit, std::int32_t severity, const char* file, std::int32_t line,
                      const char* format, ...) {
  VYXDebugShare* const share = GetShare();
  if (share == nullptr) return;
  if (unit < 0 || static_cast<std::uint32_t>(unit) >= kVYXDebugUnitCount) unit = 0;
  const std::uint32_t unit_enable = share->unit_enable[unit];
  if (unit_enable == 0) return;
  if (severity < 0 || static_cast<std::uint32_t>(severity) >= kVYXDebugSeverityCount) {
    severity = static_cast<std::int32_t>(kVYXDebugDefaultSeverity);
  }
  if (file == nullptr) file = "unknown";
  if (format == nullptr) format = "no message";

  const std::uint32_t sequence = AtomicIncrement(&share->sequence);
  VYXDebugRecord& record = share->records[sequence % kVYXDebugRecordCount];
  record.unit = static_cast<std::uint32_t>(unit);
  record.unit_enable = unit_enable;
  record.time_us = RecordTime(GetSystemCounter(), GetSystemFrequency());
  CopyFileName(record.file, file);
  record.line = static_cast<std::uint32_t>(line);
  record.severity = static_cast<std::uint32_t>(severity);
  std::va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(record.message, sizeof record.message, format, args);
  va_end(args);
  // A message that cannot be formatted leaves the record incomplete: its old sequence number
  // tells the reader so.
  if (written < 0) return;
  std::atomic_ref<std::uint32_t>(record.sequence).store(sequence, std::memory_order_release);
}
