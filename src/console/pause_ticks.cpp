/*
 * Turns a pause in seconds into clock ticks with integers alone.
 */
#include "console/pause_ticks.hpp"

namespace pelmora {

std::uint32_t pauseTicks(std::int32_t seconds) {
  constexpr std::int32_t Unlimited = 131072;
  if (seconds <= 0 || seconds >= Unlimited) return 0;
  const auto n = static_cast<std::uint32_t>(seconds);
  // 3 seconds give 54 + 1 = 55, for 54.6.
  return 18 * n + (n + 2) / 5;
}

}  // namespace pelmora
