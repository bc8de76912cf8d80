#pragma once

#include <windows.h>

#include "platform/process.hpp"

namespace pelmora {

// A console window that closes when the program ends: one that the program
// was started in alone, as a double click in Explorer starts it. Nobody
// could read its last screen (the result, or what went wrong), so the
// program asks for a key before it goes. A console that another process
// shares (cmd, PowerShell, a terminal) stays open, and nothing waits.
bool consoleClosesWithProgram();

// Shows "Press any key to close this window." on a line of its own and
// waits for a key to go down; `interrupt` (a handle signalled by Ctrl-Break
// and the like, or nullptr) ends the wait as a key does. The console's
// input mode is given back as found.
void waitToClose(HANDLE interrupt);

// The dialogue's ends, each followed by that wait where the window would
// close with the program, but for one whose own key closes it. An end asked
// for from outside does not wait: the window is going, or the session.
class LoneConsoleProcess : public Process {
 public:
  LoneConsoleProcess(Process& process, HANDLE interrupt)
      : process_(process), interrupt_(interrupt) {}

  [[noreturn]] void exit(int status) override;
  [[noreturn]] void endAsAsked(const EndRequest& request) override;
  void endKeyTaken() override { endKeyTaken_ = true; }

 private:
  Process& process_;
  HANDLE interrupt_;
  bool endKeyTaken_ = false;
};

}  // namespace pelmora
