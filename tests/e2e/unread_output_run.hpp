#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "e2e/exit_status.hpp"
#include "e2e/unique_fd.hpp"

namespace pelmora::e2e {

// The program run as a script runs it (a session of its own, no terminal),
// with standard input from a file and standard output into a pipe that
// nobody reads, as in `yes | pelmora | sleep 1000`: once the pipe is full,
// the program's next write waits for a reader that never comes. The
// destructor kills and reaps a program that still runs.
class UnreadOutputRun {
 public:
  UnreadOutputRun(const std::string& program, const std::filesystem::path& stdinFile,
                  const std::filesystem::path& workingDirectory);
  ~UnreadOutputRun();
  UnreadOutputRun(const UnreadOutputRun&) = delete;
  UnreadOutputRun& operator=(const UnreadOutputRun&) = delete;

  pid_t pid() const { return pid_; }
  // Waits until the program waits in a write to its full output.
  bool waitUntilBlocked(std::chrono::milliseconds timeout);
  // How the program ended; nothing when it still runs at the timeout.
  std::optional<ExitStatus> waitExit(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  UniqueFd unread_;  // the pipe's read end, held open and never read
  std::optional<ExitStatus> status_;
};

}  // namespace pelmora::e2e
