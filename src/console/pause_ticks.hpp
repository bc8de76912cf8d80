#pragma once

#include <cstdint>

namespace pelmora {

// The PC system clock's period: 18.2065 ticks a second.
inline constexpr double ClockTicksPerSecond = 18.2065;
inline constexpr std::int64_t ClockTick = static_cast<std::int64_t>(1e9 / ClockTicksPerSecond);

// Ticks that a pause of `seconds` waits: 18.2 a second, the fifth rounded the
// way the clock's own arithmetic does. 0 means no time limit (a key ends it).
std::uint32_t pauseTicks(std::int32_t seconds);

}  // namespace pelmora
