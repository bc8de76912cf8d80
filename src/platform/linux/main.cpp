// The program on Linux: the platform's pieces wired to the console, the file
// service and the dialogue; or, given arguments, the command-line forms on
// the file system alone.

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.hpp"
#include "dialogue/dialogue.hpp"
#include "platform/linux/command_file_system.hpp"
#include "platform/linux/descriptor_output.hpp"
#include "platform/linux/guide_path.hpp"
#include "platform/linux/linux_platform.hpp"
#include "platform/linux/posix_file_system.hpp"
#include "platform/linux/signal_death.hpp"
#include "platform/linux/standard_descriptors.hpp"
#include "platform/linux/start_failure.hpp"

int main(int argc, char** argv) {
  using namespace pelmora;
  const ClosedStandardDescriptors closed = openClosedStandardDescriptors();
  // A limit on file sizes fails the write (as a full disk) instead.
  std::signal(SIGXFSZ, SIG_IGN);
  // A reader that goes away fails the writes instead of ending the program:
  // a batch still changes every map, and the dialogue restores the terminal.
  std::signal(SIGPIPE, SIG_IGN);
  // With arguments, a plain command on the standard streams: none of what
  // follows, which takes over the terminal, is set up.
  if (argc > 1) {
    CommandFileSystem fileSystem;
    DescriptorStreams standard(closed.output);
    const HostConventions host{.manualPage = true, .guidePath = installedGuidePath()};
    const int status = runCommandLine(std::vector<std::string>(argv + 1, argv + argc), fileSystem,
                                      standard.out(), standard.err(), host);
    // As ls and find end there: by the signal, quietly, so that the shell
    // sees the pipe's end and not a failure.
    if (status == ReaderHasGone) dieBy(SIGPIPE);
    return status;
  }

  std::optional<LinuxPlatform> host;
  try {
    host.emplace();
  } catch (const StartFailure& failure) {
    DescriptorStreams standard(closed.output);
    standard.err().write("pelmora: " + failure.reason + "\n");
    return 1;
  }
  runOn(host->platform());
}
