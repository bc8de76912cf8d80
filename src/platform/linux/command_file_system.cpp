#include "platform/linux/command_file_system.hpp"

#include <signal.h>

#include <atomic>

#include "platform/linux/signal_death.hpp"

namespace pelmora {

namespace {

// Shared with the handlers: whether a write is being made, and the signal
// that came meanwhile.
std::atomic<bool> holding{false};
std::atomic<int> deferred{0};

// Every signal whose default ends the program, but the faults that the
// program's own steps raise, which cannot wait.
constexpr int EndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                                 SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR,  SIGSTKFLT};

void onEnding(int signal) {
  if (holding.load()) {
    deferred.store(signal);
    return;
  }
  dieBy(signal);
}

}  // namespace

CommandFileSystem::CommandFileSystem() {
  struct sigaction action {};
  action.sa_handler = onEnding;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : EndingSignals) {
    struct sigaction was {};
    // A signal ignored by whoever started us stays ignored.
    if (sigaction(signal, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

void CommandFileSystem::withEndsHeld(const std::function<void()>& step) {
  holding.store(true);
  struct Release {
    ~Release() {
      holding.store(false);
      if (const int signal = deferred.exchange(0)) dieBy(signal);
    }
  } release;
  step();
}

}  // namespace pelmora
