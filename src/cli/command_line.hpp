#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.hpp"
#include "platform/file_system.hpp"
#include "platform/output_terminal.hpp"
#include "platform/text_output.hpp"

namespace pelmora {

// The exit statuses of the command-line forms.
inline constexpr int AllDone = 0;
inline constexpr int SomeFailed = 1;
inline constexpr int UsageError = 2;
// Not an exit status but a way to end: a form that changes nothing found
// the reader of its output gone, and the program ends as a closed pipe ends
// a program that does not catch it (where the system has such an end).
inline constexpr int ReaderHasGone = -1;

// How the system the program runs on writes what the command line takes
// and shows: the separator shown between a path's parts, and whether the
// shell hands patterns over as typed, for the program to expand; how its
// own tools take their arguments, which is also the words of the help; what
// the help points to for more: the manual page, where the system has one,
// and where PELMORA.TXT is.
struct HostConventions {
  char separator = '/';
  bool expandWildcards = false;
  bool manualPage = true;
  std::function<std::string()> guidePath;  // asked only by the help
  ArgumentStyle arguments = ArgumentStyle::Unix;
  OutputTerminal output;  // standard output, for the pictures of --preview
};

// The map that the arguments name alone, with no option: the one path the
// dialogue's terrain screen is opened on, in place of the command line.
std::optional<std::string> mapToOpen(const std::vector<std::string>& arguments,
                                     ArgumentStyle style = ArgumentStyle::Unix);

// Pelmora run with arguments: a small command that lists maps or changes
// them, with its results on `out` and its complaints on `err`, and never a
// word to the terminal. Returns the exit status.
int runCommandLine(const std::vector<std::string>& arguments, FileSystem& files, TextOutput& out,
                   TextOutput& err, const HostConventions& host = {});

}  // namespace pelmora
