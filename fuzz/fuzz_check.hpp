#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace pelmora::fuzzing {

// A broken invariant ends the run with a report, so that libFuzzer keeps the
// input that broke it.
[[noreturn]] inline void brokenInvariant(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

// The little-endian number of `size` bytes at `offset`, as the map stores
// its lengths and sizes: the fuzzers' own plain reading, to hold the
// program's against.
inline std::uint32_t numberAt(std::string_view bytes, std::size_t offset, int size) {
  std::uint32_t number = 0;
  for (int i = size - 1; i >= 0; --i) {
    number = number << 8 | static_cast<std::uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
  }
  return number;
}

}  // namespace pelmora::fuzzing

#define FUZZ_CHECK(condition)                                                              \
  do {                                                                                     \
    if (!(condition)) ::pelmora::fuzzing::brokenInvariant(#condition, __FILE__, __LINE__); \
  } while (false)
