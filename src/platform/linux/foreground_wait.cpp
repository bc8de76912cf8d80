#include "platform/linux/foreground_wait.hpp"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace pelmora {

namespace {

bool inBackground(int terminal) {
  const pid_t foreground = ::tcgetpgrp(terminal);
  return foreground > 0 && foreground != ::getpgrp();
}

// SIGTTOU at its default action and unblocked, whatever the program was
// started with, for as long as it lives.
class StopOnTerminalSetting {
 public:
  StopOnTerminalSetting() {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(SIGTTOU, &byDefault, &action_);
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_UNBLOCK, &ttou, &mask_);
  }
  ~StopOnTerminalSetting() {
    sigprocmask(SIG_SETMASK, &mask_, nullptr);
    sigaction(SIGTTOU, &action_, nullptr);
  }
  StopOnTerminalSetting(const StopOnTerminalSetting&) = delete;
  StopOnTerminalSetting& operator=(const StopOnTerminalSetting&) = delete;

 private:
  struct sigaction action_ {};
  sigset_t mask_{};
};

}  // namespace

// Setting the terminal from the background makes the system stop the
// whole job; continued in the background (`bg`), the setting stops it
// again, and it goes through once the job is in the foreground. The
// setting is the terminal's own, so it changes nothing. Where the system
// refuses instead of stopping (a job whose shell has gone), or lets the
// setting through while the terminal is still another's, waiting is
// pointless.
ForegroundWait waitForForeground(int terminal) {
  if (terminal < 0 || !inBackground(terminal)) return ForegroundWait::Foreground;
  const StopOnTerminalSetting stopping;
  while (inBackground(terminal)) {
    termios current{};
    if (::tcgetattr(terminal, &current) != 0) return ForegroundWait::Impossible;
    if (::tcsetattr(terminal, TCSANOW, &current) == 0) {
      if (inBackground(terminal)) return ForegroundWait::Impossible;
      break;
    }
    if (errno == EINTR) return ForegroundWait::Interrupted;
    if (errno != EAGAIN) return ForegroundWait::Impossible;
  }
  return ForegroundWait::Foreground;
}

}  // namespace pelmora
