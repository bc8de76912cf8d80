/*
 * Turns a caught run-time failure into the program's end: two fixed screen lines, then a report
 * built from what the file service last recorded.
 */
#include "dialogue/error_trap.hpp"

#include "dialogue/trap_report.hpp"

namespace pelmora {

void ErrorTrap::handle(const RunTimeFailure& failure) {
  if (!armed_ || handling_ || console_.ending()) {
    console_.endProgram(EndReason::Failure, describe(failure.kind()));
  }
  handling_ = true;
  try {
    console_.clearScreen();
    console_.printLine("An error has occured.  Please consult PELMORA.TXT for more");
    console_.printLine("information on how to resolve this problem.");
  } catch (const RunTimeFailure& during) {
    // Describes the failure met while printing; the first one goes unreported.
    console_.endProgram(EndReason::Failure, describe(during.kind()));
  }
  handling_ = false;
  // Gathered before the end is begun, because the driver's end step closes all files.
  const TrapCause cause{failure.kind(),           files_.lastName(),
                        files_.lastNamedDevice(), files_.lastRefusal().error,
                        files_.refusalWords(),    files_.lastNameIsHostPath()};
  console_.endAfterTrappedFailure(trapReport(cause, console_.guidePath()));
}

}  // namespace pelmora
