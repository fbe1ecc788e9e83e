// The allocation-failure switch of global memory, for tests.
#include <atomic>

#include "platform/detail/allocation_failure.h"
#include "platform/memory.h"

namespace plat::memory_test {
namespace {
std::atomic<int> g_failures_pending{0};
}  // namespace

void FailNextAllocations(int count) { g_failures_pending.store(count > 0 ? count : 0); }

bool detail::TakeFailure() {
  int pending = g_failures_pending.load();
  while (pending > 0) {
    if (g_failures_pending.compare_exchange_weak(pending, pending - 1)) return true;
  }
  return false;
}

}  // namespace plat::memory_test
