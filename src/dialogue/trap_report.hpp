#pragma once

#include <string>
#include <string_view>

#include "failure/run_time_failure.hpp"
#include "platform/file_system.hpp"

namespace pelmora {

// What is known of a failure that the error trap took: its kind, the name
// typed for the map (empty before one was typed), whether that name named
// one of the old system's devices, and what the system refused, in its own
// words (empty when it refused nothing).
struct TrapCause {
  FailureKind kind;
  std::string name;
  bool namedDevice = false;
  SysError refusal = SysError::None;
  std::string systemWords;
  // The name is a host path, already spelled as the host's names are.
  bool hostPath = false;
};

// The section of PELMORA.TXT that tells this cause and its fix.
int guideSection(const TrapCause& cause);

// The one line that follows the trap's screen once the terminal is given
// back: the name as typed (shown safely), the cause, and where the guide is,
// as in "pelmora: ISLNDS.PUD: File not found: No such file or directory
// (see PELMORA.TXT, section 3: /usr/share/doc/pelmora/PELMORA.TXT)".
std::string trapReport(const TrapCause& cause, std::string_view guidePath);

}  // namespace pelmora
