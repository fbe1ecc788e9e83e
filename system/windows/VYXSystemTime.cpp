/*
 * Reads the platform's millisecond clock and performance counter, converts counter ticks to
 * microseconds, and sleeps. The counter's frequency is kept after the first successful query,
 * while a failed query returns 0 and is tried again on the next call.
 */
#include "system/VYXSystemTime.h"

#include <atomic>

#include "platform/clock.h"

namespace {

// The frequency cache. Concurrent first calls both ask and store the same value.
std::atomic<std::int64_t> g_frequency{0};
std::atomic<bool> g_frequency_known{false};

}  // namespace

std::uint32_t GetSystemMilliseconds() { return plat::timeGetTime(); }

std::int64_t GetSystemCounter() {
  plat::LARGE_INTEGER count{};
  if (!plat::QueryPerformanceCounter(&count)) return 0;
  return count.QuadPart;
}

std::int64_t GetSystemFrequency() {
  if (g_frequency_known.load(std::memory_order_acquire)) {
    return g_frequency.load(std::memory_order_relaxed);
  }
  plat::LARGE_INTEGER frequency{};
  if (!plat::QueryPerformanceFrequency(&frequency)) return 0;
  g_frequency.store(frequency.QuadPart, std::memory_order_relaxed);
  // Stored after the value, so a thread that sees the flag set also sees the frequency.
  g_frequency_known.store(true, std::memory_order_release);
  return frequency.QuadPart;
}

std::uint64_t GetSystemMicroseconds() {
  return CounterToMicroseconds(GetSystemCounter(), GetSystemFrequency());
}

void SleepMilliseconds(std::int32_t milliseconds) {
  plat::Sleep(milliseconds < 0 ? 0u : static_cast<plat::DWORD>(milliseconds));
}

std::uint64_t CounterToMicroseconds(std::int64_t counter, std::int64_t frequency) {
  if (frequency == 0) return 0;
  // 15000000 ticks at 10000000 per second are 1.5 seconds, giving 1500000. A negative counter is
  // read as a large unsigned value.
  const double microseconds = static_cast<double>(static_cast<std::uint64_t>(counter)) /
                              static_cast<double>(static_cast<std::uint64_t>(frequency)) *
                              1000000.0;
  // 2^64: the first value that no longer converts.
  if (microseconds >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<std::uint64_t>(microseconds);
}
