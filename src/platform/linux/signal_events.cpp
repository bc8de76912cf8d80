#include "platform/linux/signal_events.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/linux/signal_death.hpp"
#include "platform/linux/start_failure.hpp"
#include "platform/linux/terminal_rescue.hpp"

namespace pelmora {

namespace {

// The write end of the pipe and the count of end requests: the only state
// that handlers share with the program.
std::atomic<int> eventPipe{-1};
std::atomic<int> endRequests{0};
// Set after an event is written to the pipe, cleared before the pipe is
// read: while it is clear the pipe is empty, which the program can tell
// without a system call.
std::atomic<bool> eventsPosted{false};
// Set with the events that ask the program to end, cleared with the rest.
std::atomic<bool> endPending{false};

constexpr char InterruptEvent = 'i';
constexpr char TerminateEvent = 't';
constexpr char HangUpEvent = 'h';
constexpr char ContinueEvent = 'c';
constexpr char ResizeEvent = 'w';

// The signals that stop the program: from the terminal's suspend key, and
// from reading or setting the terminal in the background.
constexpr int StopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// Signals whose default would end the process on the spot: the terminal is
// put back first, then the signal does what it would have done. SIGXFSZ is
// not among them: it is ignored, so that a write past the file-size limit
// fails as a full disk.
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS,    SIGILL,    SIGFPE,  SIGABRT, SIGQUIT,
                                SIGSYS,  SIGTRAP,   SIGXCPU,   SIGUSR1, SIGUSR2, SIGALRM,
                                SIGPROF, SIGVTALRM, SIGSTKFLT, SIGPWR};

void post(char event) {
  const int saved = errno;
  const int fd = eventPipe.load();
  if (fd >= 0) [[maybe_unused]]
    ssize_t ignored = ::write(fd, &event, 1);
  eventsPosted.store(true);
  errno = saved;
}

void install(int signal, void (*handler)(int), int flags = 0) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // One stop at a time; and while a stop's handler sets the terminal, a
  // SIGTTOU is held, so that the setting goes through in the background.
  for (int stop : StopSignals) sigaddset(&action.sa_mask, stop);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

void onInterrupt(int) {
  endPending.store(true);
  post(InterruptEvent);
}

// The first request ends the program in order; should it be stuck where it
// cannot see the request, a second one ends it at once, by the signal.
void onEndRequest(int signal) {
  if (endRequests.fetch_add(1) > 0) {
    rescue::giveBack();
    dieBy(signal);
  }
  endPending.store(true);
  post(signal == SIGHUP ? HangUpEvent : TerminateEvent);
}

// The screen may have been used meanwhile, whether or not the program
// gave the terminal back (SIGSTOP gives it no chance to); it is drawn again
// once the program has the terminal. In the background it has not: the
// next read stops it again, until it is brought back.
void onContinue(int) {
  rescue::takeBack();
  if (rescue::holdsTerminal()) post(ContinueEvent);
}

// Without the terminal, nothing is drawn: the continue draws everything.
void onResize(int) {
  if (rescue::holdsTerminal()) post(ResizeEvent);
}

// A stop gives the terminal back for the shell, and takes it again on
// continue. The stop itself may not happen (a process group without a shell
// to continue it is never stopped): the terminal is taken again all the
// same. The continue's own handler usually takes it first; taking it is
// done once either way.
void onStop(int signal) {
  rescue::giveBack();
  install(signal, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(signal);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  install(signal, onStop);
  if (rescue::takeBack()) post(ContinueEvent);
}

void onFatal(int signal) {
  rescue::giveBack();
  // The handler was reset on entry: raising again ends the process the
  // signal's own way (a core dump where it makes one).
  raise(signal);
}

// A crash, a stop, a continue or a resize needs handling of its own only
// while the terminal has something to be put back or drawn again; otherwise
// each does what it always does. A stop and a continue cut short the call
// they come in, never restart it: a read of the terminal that the terminal
// stopped in the background would wait again, after `fg`, for a key that
// nobody has reason to type, while the screen drawn again waits behind it.
void armRescue(bool needed) {
  install(SIGCONT, needed ? onContinue : SIG_DFL);
  install(SIGWINCH, needed ? onResize : SIG_DFL, SA_RESTART);
  for (int signal : StopSignals) install(signal, needed ? onStop : SIG_DFL);
  for (int signal : FatalSignals) {
    install(signal, needed ? onFatal : SIG_DFL, SA_RESETHAND | SA_NODEFER);
  }
}

}  // namespace

// Without the pipe, the signals that ask the program to end would be taken
// and never acted on: that is no way to run.
SignalEvents::SignalEvents() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::string reason = "cannot make the pipe that signals come through: ";
    reason += std::strerror(errno);
    throw StartFailure{reason};
  }
  readFd_ = ends[0];
  eventPipe.store(ends[1]);
  install(SIGINT, onInterrupt);
  install(SIGTERM, onEndRequest);
  install(SIGHUP, onEndRequest);
  rescue::onArmed(armRescue);
}

SignalEvents::~SignalEvents() {
  rescue::onArmed(nullptr);
  const int writeFd = eventPipe.exchange(-1);
  if (writeFd >= 0) ::close(writeFd);
  if (readFd_ >= 0) ::close(readFd_);
}

bool SignalEvents::posted() const {
  return eventsPosted.load();
}

bool SignalEvents::endAsked() {
  return endPending.load();
}

SignalEvents::Pending SignalEvents::take() {
  eventsPosted.store(false);
  endPending.store(false);
  Pending pending;
  char events[64];
  ssize_t n;
  while ((n = ::read(readFd_, events, sizeof events)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      switch (events[i]) {
        case InterruptEvent:
          ++pending.interrupts;
          break;
        case TerminateEvent:
          pending.terminate = true;
          break;
        case HangUpEvent:
          pending.hangUp = true;
          break;
        case ContinueEvent:
          pending.continued = true;
          break;
        case ResizeEvent:
          pending.resized = true;
          break;
        default:
          break;
      }
    }
  }
  return pending;
}

}  // namespace pelmora
