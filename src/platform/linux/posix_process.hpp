/*
 * Ends the process with an exit status or by SIGHUP or SIGTERM.
 */
#pragma once

#include "platform/process.hpp"

namespace pelmora {

class PosixProcess : public Process {
 public:
  [[noreturn]] void exit(int status) override;
  [[noreturn]] void endAsAsked(const EndRequest& request) override;
};

}  // namespace pelmora
