// The test programs' entry on Windows. A test process that crashes must
// fail: left to itself, a crash under wine goes to wine's debugger, which
// often ends the process with status 0. The filter ends it at once with the
// exception's code instead, and no error box waits for anyone.

#include <gtest/gtest.h>
#include <windows.h>

namespace {

LONG WINAPI endWithExceptionCode(EXCEPTION_POINTERS* exception) {
  const DWORD code = exception->ExceptionRecord->ExceptionCode;
  TerminateProcess(GetCurrentProcess(), code != 0 ? code : 1);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int main(int argc, char** argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(endWithExceptionCode);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
