#pragma once

#include "console/console.hpp"
#include "failure/run_time_failure.hpp"

namespace pelmora {

// The one handler of run-time failures: whatever failed, the screen is
// cleared, the same two lines are shown and the program ends normally.
class ErrorTrap {
 public:
  explicit ErrorTrap(Console& console) : console_(console) {}

  void arm() { armed_ = true; }
  // Never returns. A failure that arrives while the trap is not armed, is
  // already handling one, or after the end has begun cannot be handled
  // here and ends the program as a failure.
  [[noreturn]] void handle(const RunTimeFailure& failure);

 private:
  Console& console_;
  bool armed_ = false;
  bool handling_ = false;
};

}  // namespace pelmora
