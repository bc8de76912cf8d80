#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/keyboard.hpp"

namespace pelmora {

inline constexpr Nanos NanosPerMilli = 1'000'000;

// The milliseconds to give a wait of the system that is to end at `until`:
// rounded up, so that it never wakes just short of the deadline only to wait
// again, and a minute at most, which every such wait takes; none where there
// is no deadline, for the system's own "as long as it takes".
constexpr std::optional<std::int64_t> waitMillis(std::optional<Nanos> until, Nanos now) {
  if (!until) return std::nullopt;
  if (*until <= now) return 0;
  return std::min<Nanos>((*until - now + NanosPerMilli - 1) / NanosPerMilli, 60'000);
}

}  // namespace pelmora
