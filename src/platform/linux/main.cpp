// The program on Linux: the platform's pieces wired to the console, the file
// service and the dialogue, from its start or at a named map's terrain
// screen; or, given other arguments, the command-line forms on
// the file system alone.

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.hpp"
#include "dialogue/dialogue.hpp"
#include "platform/linux/command_file_system.hpp"
#include "platform/linux/descriptor_output.hpp"
#include "platform/linux/found_output_terminal.hpp"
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
  // A map named alone opens at its terrain screen; any other arguments are
  // a plain command on the standard streams, and none of what follows,
  // which takes over the terminal, is set up.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const std::optional<std::string> map = mapToOpen(arguments);
  if (argc > 1 && !map) {
    CommandFileSystem fileSystem;
    DescriptorStreams standard(closed.output);
    const HostConventions host{
        .manualPage = true, .guidePath = installedGuidePath, .output = foundOutputTerminal()};
    const int status = runCommandLine(arguments, fileSystem, standard.out(), standard.err(), host);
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
  if (map) runOn(host->platform(), *map);
  runOn(host->platform());
}
