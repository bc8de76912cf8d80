#pragma once

#include "console/console.hpp"
#include "failure/run_time_failure.hpp"
#include "mapfile/file_service.hpp"

namespace pelmora {

// The one handler of run-time failures: whatever failed, the screen is
// cleared, the same two lines are shown and the program ends normally. Once
// the terminal is given back, one line on standard error tells which cause
// it was and where the guide to it is.
class ErrorTrap {
 public:
  ErrorTrap(Console& console, const FileService& files) : console_(console), files_(files) {}

  void arm() { armed_ = true; }
  // Never returns. A failure that arrives while the trap is not armed, is
  // already handling one, or after the end has begun cannot be handled
  // here and ends the program as a failure.
  [[noreturn]] void handle(const RunTimeFailure& failure);

 private:
  Console& console_;
  const FileService& files_;
  bool armed_ = false;
  bool handling_ = false;
};

}  // namespace pelmora
