/*
 * Gives monotonic nanoseconds, as a plain function and behind the Clock interface.
 */
#pragma once

#include "platform/keyboard.hpp"

namespace pelmora {

Nanos monotonicNow();

class MonotonicClock : public Clock {
 public:
  Nanos now() override { return monotonicNow(); }
};

}  // namespace pelmora
