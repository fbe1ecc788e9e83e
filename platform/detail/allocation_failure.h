// The allocation-failure switch of global memory (platform/memory.h). Internal to the
// platform layer.
#pragma once

namespace plat::memory_test::detail {

// True (and one failure fewer pending) when the next allocation is to fail.
bool TakeFailure();

}  // namespace plat::memory_test::detail
