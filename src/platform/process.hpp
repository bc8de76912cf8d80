#pragma once

#include "platform/end_request.hpp"

namespace pelmora {

class Process {
 public:
  virtual ~Process() = default;
  [[noreturn]] virtual void exit(int status) = 0;
  // Ends the process the way the system ends one that is asked to end from
  // outside and does not stop to tidy up, so that whoever asked (a shell, a
  // service manager) sees its request carried out, not a status of the
  // program's own.
  [[noreturn]] virtual void endAsAsked(const EndRequest& request) = 0;
  // The person at the keyboard has pressed the key that ends the run, after
  // the last thing shown: where the window would close with the program,
  // no second key need be asked for. Nothing to do where none is asked.
  virtual void endKeyTaken() {}
};

}  // namespace pelmora
