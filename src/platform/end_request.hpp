#pragma once

namespace pelmora {

// Thrown by the keyboard's operations, once, when the program is asked from
// outside to end (a terminate or hang-up signal, or a terminal that reads as
// ended): it is no failure, and it ends the program as the break key does,
// without waiting for a key. The terminal is given back all the same: a
// terminal that has really gone just ignores it. Once done, the process ends
// as asked (Process::endAsAsked), so that whoever asked sees it so.
struct EndRequest {
  enum class Cause {
    Terminate,  // the session or a user asked the program to end
    HangUp,     // the terminal has gone, or was said to
  };
  Cause cause = Cause::Terminate;
};

}  // namespace pelmora
