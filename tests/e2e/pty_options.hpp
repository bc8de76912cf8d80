#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace pelmora::e2e {

enum class StdinSource {
  Terminal,  // the pseudo-terminal, like the other standard streams
  File,      // PtyOptions::stdinFile
  Pipe,      // fed through PtySession::writeStdin
};

// How to start a program on a fresh pseudo-terminal. Whatever is redirected,
// the terminal stays the child's controlling terminal, so /dev/tty and
// standard error still lead to it.
struct PtyOptions {
  std::string program;                     // path handed to execve, not searched in PATH
  std::vector<std::string> arguments;      // argv[1] onwards
  std::filesystem::path workingDirectory;  // empty: the test's own
  // Added to the inherited environment, replacing variables of the same name.
  // TERM is xterm-256color unless given here; LINES and COLUMNS are dropped.
  std::vector<std::pair<std::string, std::string>> environment;
  int rows = 25;
  int columns = 80;
  StdinSource stdinSource = StdinSource::Terminal;
  std::filesystem::path stdinFile;
  std::filesystem::path stdoutFile;  // empty: the terminal; else created or truncated
  // The screen model has no progressive keyboard protocol; a test that needs
  // a terminal claiming it gets "CSI ? 0 u" in answer to each "CSI ? u".
  bool answerKeyboardQuery = false;
  // Fed to the screen model before the child starts: what the terminal
  // showed before the program ran, and where its cursor stood.
  std::string screenBefore;
  // When the tests run as root, the child runs as the unprivileged user
  // nobody, so that file permissions bind it as they bind a user.
  bool unprivileged = false;
};

}  // namespace pelmora::e2e
