/*
 * Turns a waitpid status into an ExitStatus and words it for test messages.
 */
#include "e2e/exit_status.hpp"

#include <sys/wait.h>

#include <cstring>

namespace pelmora::e2e {

ExitStatus decodeWaitStatus(int status) {
  // Tested first, because WEXITSTATUS means something only for a child that exited normally.
  if (WIFSIGNALED(status)) return killedBy(WTERMSIG(status));
  return exitedWith(WEXITSTATUS(status));
}

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
  if (status.signalled) {
    return out << "killed by signal " << status.signal << " (" << ::strsignal(status.signal) << ")";
  }
  return out << "exited with " << status.code;
}

}  // namespace pelmora::e2e
