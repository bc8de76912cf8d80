/*
 * Turns CLOCK_MONOTONIC into one count of nanoseconds: 2 s and 5 ns give 2'000'000'005.
 */
#include "platform/linux/monotonic_clock.hpp"

#include <time.h>

namespace pelmora {

Nanos monotonicNow() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Nanos>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace pelmora
