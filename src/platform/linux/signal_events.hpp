#pragma once

namespace pelmora {

// The signals that the program answers in its own time arrive as bytes on a
// pipe that the terminal session waits on in every wait, so that nothing is
// done inside a handler that a handler may not do. The signals that cannot wait
// (a crash, a stop) put the terminal back from the handler itself.
class SignalEvents {
 public:
  struct Pending {
    int interrupts = 0;      // SIGINT from outside: the break key
    bool terminate = false;  // SIGTERM
    bool hangUp = false;     // SIGHUP: the terminal hung up, or was said to
    bool continued = false;  // SIGCONT: the terminal may have been used meanwhile
    bool resized = false;    // SIGWINCH: the terminal has reset its scroll region
    bool any() const { return interrupts > 0 || terminate || hangUp || continued || resized; }
  };

  // Installs the handlers; there is one of these per process. Throws
  // StartFailure, having installed nothing, when the pipe cannot be made.
  SignalEvents();
  ~SignalEvents();
  SignalEvents(const SignalEvents&) = delete;
  SignalEvents& operator=(const SignalEvents&) = delete;

  // Readable while signals wait to be taken.
  int fd() const { return readFd_; }
  // Whether a signal may be waiting to be taken; no system call.
  bool posted() const;
  // Whether a signal that asks the program to end (an interrupt, a
  // terminate or a hang-up) has come and is not taken yet: output that a
  // write waits to deliver is then given up, so that the program gets to
  // where it takes the signal.
  static bool endAsked();
  Pending take();

 private:
  int readFd_ = -1;
};

}  // namespace pelmora
