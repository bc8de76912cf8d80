#include "platform/windows/batch_ends.hpp"

#include <atomic>

#include "platform/windows/held_ends.hpp"
#include "platform/windows/windows_system.hpp"

namespace pelmora {

namespace {

// What the handler's thread, which the system starts for each event, needs
// to put the console back: all of it set once, before the handler is.
UINT foundCodePage = 0;
HANDLE consoleInput = INVALID_HANDLE_VALUE;
DWORD foundInputMode = 0;
bool inputModeFound = false;
std::atomic<bool> givenBack{false};

BOOL WINAPI onControlEvent(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  windows::stopSteps();
  BatchEnds::giveConsoleBack();
  const EndRequest::Cause cause = type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT
                                      ? EndRequest::Cause::Terminate
                                      : EndRequest::Cause::HangUp;
  WindowsProcess().endAsAsked(EndRequest{cause});
}

}  // namespace

BatchEnds::BatchEnds(UINT codePage) {
  foundCodePage = codePage;
  consoleInput =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  inputModeFound =
      consoleInput != INVALID_HANDLE_VALUE && GetConsoleMode(consoleInput, &foundInputMode);
  SetConsoleCtrlHandler(onControlEvent, TRUE);
}

BatchEnds::~BatchEnds() {
  SetConsoleCtrlHandler(onControlEvent, FALSE);
  giveConsoleBack();
  if (consoleInput != INVALID_HANDLE_VALUE) CloseHandle(consoleInput);
}

// Once, whichever end comes first: a control event may come while the
// program ends on its own.
void BatchEnds::giveConsoleBack() {
  if (givenBack.exchange(true)) return;
  if (foundCodePage != 0 && GetConsoleOutputCP() != foundCodePage) {
    SetConsoleOutputCP(foundCodePage);
  }
  if (inputModeFound) SetConsoleMode(consoleInput, foundInputMode);
}

}  // namespace pelmora
