#include "platform/linux/signal_death.hpp"

#include <signal.h>
#include <unistd.h>

namespace pelmora {

void dieBy(int signal) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Only a signal whose default is to go on gets here; the status is the
  // one shells give a command that such a signal ended.
  ::_exit(128 + signal);
}

}  // namespace pelmora
