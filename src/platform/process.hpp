#pragma once

namespace pelmora {

class Process {
 public:
  virtual ~Process() = default;
  [[noreturn]] virtual void exit(int status) = 0;
};

}  // namespace pelmora
