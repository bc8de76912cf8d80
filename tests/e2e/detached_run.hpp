#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/exit_status.hpp"

namespace pelmora::e2e {

// How a command run without any terminal ended, and what it printed.
struct DetachedRun {
  ExitStatus status;
  std::string out;
  std::string err;
};

struct DetachedOptions {
  std::vector<std::string> arguments;      // argv[1] onwards
  std::filesystem::path workingDirectory;  // empty: the test's own
  // When the tests run as root, the child runs as the user nobody, so that
  // file permissions bind it as they bind a user.
  bool unprivileged = false;
  // Where standard input comes from instead of /dev/null, when given.
  std::filesystem::path stdinFile;
  // Where standard output goes instead of its pipe, when given.
  std::filesystem::path stdoutFile;
  // Standard output into a pipe whose reader has gone before the start
  // (`pelmora ... | head -1` once head has ended): every write to it fails.
  bool stdoutReaderGone = false;
};

// Runs the program as a script or a build machine would: in a new session
// with no controlling terminal, standard input from /dev/null, standard
// output and error into pipes. Kills it when it runs for more than 20 s.
DetachedRun runDetached(const std::string& program, const DetachedOptions& options);

}  // namespace pelmora::e2e
