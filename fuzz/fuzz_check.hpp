#pragma once

#include <cstdio>
#include <cstdlib>

namespace pelmora::fuzzing {

// A broken invariant ends the run with a report, so that libFuzzer keeps the
// input that broke it.
[[noreturn]] inline void brokenInvariant(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

}  // namespace pelmora::fuzzing

#define FUZZ_CHECK(condition)                                                              \
  do {                                                                                     \
    if (!(condition)) ::pelmora::fuzzing::brokenInvariant(#condition, __FILE__, __LINE__); \
  } while (false)
