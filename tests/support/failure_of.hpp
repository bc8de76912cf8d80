#pragma once

#include <optional>

#include "failure/run_time_failure.hpp"

namespace pelmora::testing {

// The kind of run-time failure that `step` raises, or nothing when it
// succeeds: for tables of cases that succeed or fail.
template <typename Step>
std::optional<FailureKind> failureOf(Step step) {
  try {
    step();
  } catch (const RunTimeFailure& failure) {
    return failure.kind();
  }
  return std::nullopt;
}

}  // namespace pelmora::testing
