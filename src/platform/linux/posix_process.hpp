#pragma once

#include "platform/process.hpp"

namespace pelmora {

class PosixProcess : public Process {
 public:
  [[noreturn]] void exit(int status) override;
};

}  // namespace pelmora
