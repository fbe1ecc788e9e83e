// The fuzz targets' own checks: a failed one prints the file, the line and what it checked
// before it aborts, so that libFuzzer's log of a finding says which check it was.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FuzzFail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}

// Stops the run with `what` (a short text saying what went wrong).
#define FUZZ_FAIL(what) FuzzFail(__FILE__, __LINE__, what)
// Stops the run when `condition` is false, naming the condition.
#define FUZZ_CHECK(condition) ((condition) ? void() : FuzzFail(__FILE__, __LINE__, #condition))
