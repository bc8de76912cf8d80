#include <gtest/gtest.h>

// Run on its own by ctest, which expects the process to fail: it shows that
// a crash under wine ends the test program with a failing status rather
// than the 0 that wine's debugger often leaves.
TEST(CrashFilter, DISABLED_CrashIsAFailure) {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}
