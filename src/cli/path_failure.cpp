#include "cli/path_failure.hpp"

#include "cli/shown_name.hpp"

namespace pelmora {

namespace {

// Worded as the C library words them.
std::string ownWordsFor(SysError error) {
  switch (error) {
    case SysError::None:
      return "Success";
    case SysError::FileNotFound:
    case SysError::PathNotFound:
      return "No such file or directory";
    case SysError::AccessDenied:
      return "Permission denied";
    case SysError::SharingViolation:
      return "Device or resource busy";
    case SysError::DirectoryFull:
    case SysError::NoSpace:
      return "No space left on device";
    case SysError::TooManyOpenFiles:
      return "Too many open files";
    case SysError::WriteProtected:
      return "Read-only file system";
    case SysError::DeviceError:
      return "Input/output error";
    case SysError::NotReady:
      return "No such device or address";
    case SysError::NameTooLong:
      return "File name too long";
    case SysError::OutOfMemory:
      return "Cannot allocate memory";
    case SysError::NotAFile:
      return NotAMapFile;
    case SysError::Other:
      break;
  }
  return "Unknown error";
}

}  // namespace

std::string reasonFor(FileSystem& files, SysError error, int code) {
  std::string words = files.errorText(code);
  return words.empty() ? ownWordsFor(error) : words;
}

PathFailure refusal(FileSystem& files, SysError error, int code) {
  return PathFailure(reasonFor(files, error, code));
}

void reportFailure(TextOutput& err, std::string_view path, const PathFailure& failure) {
  // One write for the line, so that it is not torn among the lines of others
  // writing to the same place.
  err << "pelmora: " + shownName(path) + ": " + failure.what() + '\n';
}

}  // namespace pelmora
