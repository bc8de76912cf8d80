#include "platform/windows/windows_system.hpp"

#include <windows.h>

namespace pelmora {

PerformanceClock::PerformanceClock() {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  frequency_ = f.QuadPart > 0 ? f.QuadPart : 1;
}

Nanos PerformanceClock::now() {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  const long long whole = c.QuadPart / frequency_;
  const long long part = c.QuadPart % frequency_;
  return whole * 1'000'000'000 + part * 1'000'000'000 / frequency_;
}

// Files and the console are closed and given back by the console's end;
// nothing is left for the runtime's exit handlers.
void WindowsProcess::exit(int status) {
  ExitProcess(static_cast<UINT>(status));
}

// The status the system's own handler gives a console program that it ends
// for Ctrl-C or a console that closes: what a caller expects of a program
// ended from outside.
void WindowsProcess::endAsAsked(const EndRequest&) {
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace pelmora
