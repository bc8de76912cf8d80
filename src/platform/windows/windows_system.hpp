/*
 * Gives the system's performance counter as a nanosecond clock, and ends the process with a status
 * or as an outside request asks.
 */
#pragma once

#include "platform/keyboard.hpp"
#include "platform/process.hpp"

namespace pelmora {

// The performance counter, in nanoseconds.
class PerformanceClock : public Clock {
 public:
  PerformanceClock();
  Nanos now() override;

 private:
  // Counts per second, read once by the constructor and at least 1, since now() divides by it.
  long long frequency_;
};

class WindowsProcess : public Process {
 public:
  [[noreturn]] void exit(int status) override;
  [[noreturn]] void endAsAsked(const EndRequest& request) override;
};

}  // namespace pelmora
