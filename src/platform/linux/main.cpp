// The program on Linux: the platform's pieces wired to the console, the file
// service and the dialogue; or, given arguments, the command-line forms on
// the file system alone.

#include <csignal>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/command_line.hpp"
#include "console/console.hpp"
#include "console/run_time_failure.hpp"
#include "dialogue/dialogue.hpp"
#include "mapfile/file_service.hpp"
#include "platform/linux/monotonic_clock.hpp"
#include "platform/linux/posix_file_system.hpp"
#include "platform/linux/posix_process.hpp"
#include "platform/linux/posix_streams.hpp"
#include "platform/linux/signal_events.hpp"
#include "platform/linux/standard_descriptors.hpp"
#include "platform/linux/terminal_device.hpp"
#include "platform/linux/terminal_display.hpp"
#include "platform/linux/terminal_keyboard.hpp"
#include "platform/linux/terminal_size.hpp"

int main(int argc, char** argv) {
  using namespace pelmora;
  openClosedStandardDescriptors();
  // A limit on file sizes fails the write (as a full disk) instead.
  std::signal(SIGXFSZ, SIG_IGN);
  // With arguments, a plain command on the standard streams: none of what
  // follows, which takes over the terminal, is set up.
  if (argc > 1) {
    PosixFileSystem fileSystem;
    return runCommandLine(std::vector<std::string>(argv + 1, argv + argc), fileSystem, std::cout,
                          std::cerr);
  }

  // A reader that goes away must not end the program before it has
  // restored the terminal; the lost output is simply not noticed.
  std::signal(SIGPIPE, SIG_IGN);

  // First of all, so that nothing the program changes on the terminal can
  // outlive a crash or a signal.
  SignalEvents signals;
  TerminalDevice terminal;
  const TerminalSize size = terminalSize(terminal.displayFd());
  TerminalDisplay display(terminal.displayFd(), size.width, size.height);
  MonotonicClock clock;
  TerminalKeyboard keyboard(terminal, clock, signals);
  keyboard.onContinue([&display] { display.redrawAll(); });
  PosixStreams streams(signals.fd(), terminal.keyboardFd(),
                       [&keyboard] { keyboard.takeSignals(); });
  PosixFileSystem fileSystem([&keyboard] { keyboard.takeSignals(); });
  PosixProcess process;
  const Platform platform{display, keyboard, clock, streams, fileSystem, process};

  Console console(platform);
  FileService files(fileSystem);
  console.addEndStep([&files] { files.CloseAll(); });
  try {
    runProgram(console, files);
  } catch (const RunTimeFailure& failure) {
    console.endProgram(EndReason::Failure, describe(failure.kind()));
  } catch (const std::bad_alloc&) {
    console.endProgram(EndReason::Failure, describe(FailureKind::OutOfMemory));
  } catch (const EndRequest& request) {
    console.endOnRequest(request);
  }
}
