#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace pelmora {

// A host name as the command line shows it. Names come from whoever made
// the files (a map pack from a stranger), and a terminal acts on some bytes
// instead of showing them: a control byte, DEL or a C1 control can erase a
// line, move the cursor or set the window's title, and invalid UTF-8 can
// swallow what follows it. A name holding any of these is shown quoted, as
// a shell takes it back: printable runs in '...', every other byte as an
// escape in $'...' (z\r.pud is 'z'$'\r''.pud'). Any other name is shown as
// it is, so that ordinary listings stay plain.
std::string shownName(std::string_view name);

// Text shown as one shell word whatever it holds: quoted as above, and in
// '...' where it needs no escapes but holds blanks or quotes.
std::string quotedText(std::string_view text);

// How a command's output records end and show host names: lines, with names
// shown as above; or, for a script that must take any name, records that
// end in NUL with names as they are (a NUL is the one byte no name holds).
// Paths are shown with the system's own separator between their parts.
struct RecordStyle {
  bool zero = false;
  char separator = '/';

  std::string spelled(std::string_view host) const {
    std::string path(host);
    if (separator != '/') std::replace(path.begin(), path.end(), '/', separator);
    return path;
  }
  std::string name(std::string_view host) const {
    return zero ? spelled(host) : shownName(spelled(host));
  }
  char end() const { return zero ? '\0' : '\n'; }
};

}  // namespace pelmora
