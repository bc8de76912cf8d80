#include "dialogue/trap_report.hpp"

#include "cli/shown_name.hpp"
#include "mapfile/code_page_text.hpp"

namespace pelmora {

namespace {

// The guide's sections, by what they tell.
constexpr int NotFound = 3;
constexpr int NameRefused = 4;
constexpr int NotWritable = 5;
constexpr int NoMapOrDevice = 6;
constexpr int InputEnded = 7;
constexpr int Rarer = 8;

// The words for a refusal that the program made without the system's
// number for it.
std::string ownWords(SysError refusal) {
  switch (refusal) {
    case SysError::SharingViolation:
      return "held by another program";
    case SysError::NotAFile:
      return "not a file of bytes";
    default:
      return std::string();
  }
}

}  // namespace

int guideSection(const TrapCause& cause) {
  if (cause.namedDevice) return NoMapOrDevice;
  switch (cause.kind) {
    case FailureKind::FileNotFound:
    case FailureKind::PathNotFound:
    case FailureKind::BadFileNameOrNumber:  // the empty name
      return NotFound;
    case FailureKind::BadFileName:
    case FailureKind::DeviceUnavailable:  // a drive that is not there
      return NameRefused;
    case FailureKind::PathFileAccessError:
      // A FIFO, a socket or a terminal opens as no file of bytes.
      return cause.refusal == SysError::NotAFile ? NoMapOrDevice : NotWritable;
    case FailureKind::PermissionDenied:
    case FailureKind::DiskFull:
      return NotWritable;
    case FailureKind::NotAMapFile:
    case FailureKind::BadFileMode:
    case FailureKind::DeviceIoError:
      return NoMapOrDevice;
    case FailureKind::InputPastEnd:
      return InputEnded;
    default:
      return Rarer;
  }
}

std::string trapReport(const TrapCause& cause, std::string_view guidePath) {
  std::string line = "pelmora: ";
  // The end of the input is no fault of the map last named.
  // The name was typed in the console's code page: it is shown in the
  // characters that were typed, as the host's names are spelled.
  if (!cause.name.empty() && cause.kind != FailureKind::InputPastEnd) {
    line += shownName(cause.hostPath ? cause.name : cp437ToUtf8(cause.name)) + ": ";
  }
  line += describe(cause.kind);
  const std::string words = cause.systemWords.empty() ? ownWords(cause.refusal) : cause.systemWords;
  if (!words.empty()) line += ": " + words;
  line += " (see PELMORA.TXT, section " + std::to_string(guideSection(cause)) + ": ";
  line += shownName(guidePath);
  line += ')';
  return line;
}

}  // namespace pelmora
