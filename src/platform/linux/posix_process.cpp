#include "platform/linux/posix_process.hpp"

#include <signal.h>
#include <unistd.h>

#include "platform/linux/signal_death.hpp"

namespace pelmora {

// Everything that must outlive the process (files, the terminal) has been
// closed and restored by the console's end, so nothing is left for exit
// handlers to do.
void PosixProcess::exit(int status) {
  ::_exit(status);
}

// A terminal that reads as ended has hung up as surely as one that sent the
// signal.
void PosixProcess::endAsAsked(const EndRequest& request) {
  dieBy(request.cause == EndRequest::Cause::HangUp ? SIGHUP : SIGTERM);
}

}  // namespace pelmora
