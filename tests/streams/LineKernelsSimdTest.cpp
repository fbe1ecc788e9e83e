/*
 * Runs the available vector kernel sets on random rows and demands the scalar set's exact bytes,
 * over widths that end at different points of a vector block. The kernels write through Guarded,
 * which checks the bytes around the row and hands back the row for comparison. Unavailable sets
 * are left out, so the coverage depends on the machine. The last test checks which set is active
 * by default and that a forced one can be undone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "streams/LineKernels.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// 64 bytes is one full AVX-512 register, so a vector store that starts right after the row still
// lands inside the guard.
constexpr std::size_t kGuard = 64;
constexpr std::uint8_t kGuardByte = 0xA5;

// Starts at 0, a row that must write nothing. The larger widths sit on and beside likely block
// ends, such as 191, 192 and 193, where a main loop hands over to its tail.
std::vector<std::int32_t> Widths() {
  std::vector<std::int32_t> w;
  for (std::int32_t i = 0; i <= 80; ++i) w.push_back(i);
  for (std::int32_t i : {95, 96, 97, 127, 191, 192, 193, 1279, 1280, 1281, 1283, 1920, 1921, 2048, 4095}) {
    w.push_back(i);
  }
  return w;
}

// `pick` may give null for a vector set; the two size functions give the exact bytes of a row of
// that width.
struct Kernel {
  const char* name;
  LineKernel (*pick)(const LineKernelSet&);
  std::size_t (*source_bytes)(std::int32_t);
  std::size_t (*destination_bytes)(std::int32_t);
};

std::size_t V210Bytes(std::int32_t w) { return static_cast<std::size_t>(V210LineBytes(w)); }
std::size_t Two(std::int32_t w) { return 2 * static_cast<std::size_t>(w); }
std::size_t Four(std::int32_t w) { return 4 * static_cast<std::size_t>(w); }

const Kernel kKernels[] = {
    {"v210_2vuy", [](const LineKernelSet& s) { return s.v210_2vuy; }, V210Bytes, Two},
    {"v210_YUY2", [](const LineKernelSet& s) { return s.v210_YUY2; }, V210Bytes, Two},
    {"2vuy_BGRA", [](const LineKernelSet& s) { return s.pair_2vuy_BGRA; }, Two, Four},
    {"YUY2_BGRA", [](const LineKernelSet& s) { return s.pair_YUY2_BGRA; }, Two, Four},
    {"2vuy_RGBA", [](const LineKernelSet& s) { return s.pair_2vuy_RGBA; }, Two, Four},
    {"v210_BGRA", [](const LineKernelSet& s) { return s.v210_BGRA; }, V210Bytes, Four},
    {"v210_RGBA", [](const LineKernelSet& s) { return s.v210_RGBA; }, V210Bytes, Four},
};

// Runs `run` into a guarded destination and returns its bytes; fails when a guard changed.
template <class Run>
Bytes Guarded(std::size_t bytes, Run run) {
  // The row itself also starts as guard bytes, so a pixel that a kernel skips keeps 0xA5 and
  // normally differs from the scalar result.
  Bytes d(bytes + 2 * kGuard, kGuardByte);
  run(d.data() + kGuard);
  for (std::size_t i = 0; i < kGuard; ++i) {
    EXPECT_EQ(d[i], kGuardByte) << "before the row, byte " << i;
    EXPECT_EQ(d[kGuard + bytes + i], kGuardByte) << "after the row, byte " << i;
  }
  return Bytes(d.begin() + kGuard, d.end() - kGuard);
}

std::vector<const LineKernelSet*> VectorSets() {
  std::vector<const LineKernelSet*> sets;
  for (const LineKernelSet* s :
       {Sse2LineKernels(), Avx2LineKernels(), Avx512LineKernels(), Avx512VbmiLineKernels()}) {
    if (s != nullptr) sets.push_back(s);
  }
  return sets;
}

}  // namespace

TEST(LineKernelsSimdTest, VectorKernelsMatchScalarOnRandomRows) {
  // The fixed seed repeats the same rows on each run, so a reported width fails again.
  std::mt19937 rng(1234);
  for (const LineKernelSet* set : VectorSets()) {
    for (const Kernel& k : kKernels) {
      for (std::int32_t width : Widths()) {
        // The source has exactly the row's bytes, so ASan sees any read past it.
        Bytes src(k.source_bytes(width));
        for (auto& b : src) b = static_cast<std::uint8_t>(rng());
        const std::size_t out = k.destination_bytes(width);
        const Bytes expect = Guarded(out, [&](std::uint8_t* d) { k.pick(ScalarLineKernels())(d, src.data(), width); });
        // The scalar kernel has already run by now, so the scalar set must fill every entry of the
        // table; only a vector set may leave one null.
        if (k.pick(*set) == nullptr) continue;  // a set without that kernel
        const Bytes got = Guarded(out, [&](std::uint8_t* d) { k.pick(*set)(d, src.data(), width); });
        ASSERT_EQ(got, expect) << set->name << " " << k.name << " width " << width;
      }
    }
  }
}

TEST(LineKernelsSimdTest, VectorShuffleMatchesScalar) {
  const std::int32_t maps[][4] = {{2, 1, 0, 3}, {0, 1, 2, 3}, {3, 2, 1, 0}, {1, 2, 3, 0}, {3, 3, 3, 3}};
  std::mt19937 rng(99);
  for (const LineKernelSet* set : VectorSets()) {
    for (const auto& map : maps) {
      for (std::int32_t width : Widths()) {
        Bytes src(Four(width));
        for (auto& b : src) b = static_cast<std::uint8_t>(rng());
        const Bytes expect = Guarded(Four(width), [&](std::uint8_t* d) { ScalarLineKernels().shuffle4(d, src.data(), width, map); });
        // There is no null check here, unlike for the table's kernels: every set has to provide
        // `shuffle4`.
        const Bytes got = Guarded(Four(width), [&](std::uint8_t* d) { set->shuffle4(d, src.data(), width, map); });
        ASSERT_EQ(got, expect) << set->name << " width " << width << " map " << map[0] << map[1] << map[2] << map[3];
      }
    }
  }
  // The scalar shuffle itself: destination byte k takes source byte map[k].
  const Bytes px = {10, 20, 30, 40};
  Bytes out(4);
  ScalarLineKernels().shuffle4(out.data(), px.data(), 1, maps[0]);
  EXPECT_EQ(out, (Bytes{30, 20, 10, 40}));
}

TEST(LineKernelsSimdTest, ActiveSetIsTheFastestAvailable) {
  const LineKernelSet* best = Avx512VbmiLineKernels() ? Avx512VbmiLineKernels()
                              : Avx512LineKernels()   ? Avx512LineKernels()
                              : Avx2LineKernels()     ? Avx2LineKernels()
                                                      : Sse2LineKernels();
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(&ActiveLineKernels(), best);
  // A forced set stands in until the processor's choice is restored.
  ForceLineKernels(&ScalarLineKernels());
  EXPECT_EQ(&ActiveLineKernels(), &ScalarLineKernels());
  // The forced set is shared state, so it is undone here. The check before it is an EXPECT, which
  // lets this line run even when that check fails.
  ForceLineKernels(nullptr);
  EXPECT_EQ(&ActiveLineKernels(), best);
}
