// A program asked from outside to end (its console closed, the session
// ending) ends with the status the system gives a console program that it
// ends itself, so that a caller tells it from the program's own statuses.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/windows/windows_system.hpp"

namespace pelmora {
namespace {

// Run on its own, in a child of the test below.
TEST(EndAsAsked, DISABLED_EndHere) {
  WindowsProcess().endAsAsked(EndRequest{EndRequest::Cause::HangUp});
}

TEST(EndAsAsked, TheCallerSeesTheStatusOfAProgramEndedFromOutside) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command =
      L"\"" + std::wstring(self) +
      L"\" --gtest_also_run_disabled_tests --gtest_filter=EndAsAsked.DISABLED_EndHere";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &child));
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 20000), WAIT_OBJECT_0);
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  EXPECT_EQ(status, static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
}

}  // namespace
}  // namespace pelmora
