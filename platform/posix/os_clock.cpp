// The operating system's clock on POSIX: the monotonic clock, in nanoseconds.
#include "platform/detail/os_clock.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace plat::os_clock {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

std::int64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * kNanosecondsPerSecond + now.tv_nsec;
}

}  // namespace

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0xFFFFFFFFu) {  // INFINITE: as on Windows, never returns
    for (;;) pause();
  }
  timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1'000'000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

DWORD Milliseconds() {
  return static_cast<DWORD>(static_cast<std::uint64_t>(MonotonicNanoseconds() / 1'000'000));
}

DWORD TickCount() { return Milliseconds(); }

std::int64_t Counter() { return MonotonicNanoseconds(); }

std::int64_t Frequency() { return kNanosecondsPerSecond; }

}  // namespace plat::os_clock
