#pragma once

#include <ostream>

namespace pelmora::e2e {

// How a child ended, as waitpid tells it.
struct ExitStatus {
  bool signalled = false;
  int code = 0;    // the exit code, when not signalled
  int signal = 0;  // the signal that ended it, when signalled

  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};

inline ExitStatus exitedWith(int code) {
  return {.signalled = false, .code = code, .signal = 0};
}
inline ExitStatus killedBy(int signal) {
  return {.signalled = true, .code = 0, .signal = signal};
}

ExitStatus decodeWaitStatus(int status);
std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

}  // namespace pelmora::e2e
