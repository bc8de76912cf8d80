#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "mapfile/open_target.hpp"
#include "platform/file_system.hpp"

namespace pelmora {

// The file number under which the dialogue keeps its map file.
inline constexpr int MapFile = 1;

// Files opened by number, read and written at positions counted from 1.
// Every refusal is raised as a RunTimeFailure; nothing is buffered, so each
// read and write goes straight to the system.
class FileService {
 public:
  explicit FileService(FileSystem& files) : files_(files) {}

  // Opens an existing file for reading only; never creates one.
  void OpenForCheck(std::string_view name, int number);
  // Opens an existing file for reading and writing, falling back to writing
  // only and then reading only when access is denied; never creates one. The
  // file is held against other updates until it is closed.
  void OpenForUpdate(std::string_view name, int number);
  // The same for a file named by the path the system knows it by (UTF-8,
  // '/' between its parts), with no DOS name resolved: the map that the
  // user named on the command line. What the system opens as a device is
  // refused, as a device's name is.
  void OpenPathForUpdate(const std::string& path, int number);
  // Reads `count` bytes at `position`; bytes past the end of the file read
  // as zero. Returns how many bytes the file itself held, for a caller that
  // must tell a stored zero from a missing byte.
  std::size_t ReadAt(int number, std::int32_t position, std::uint8_t* area, std::size_t count);
  void WriteAt(int number, std::int32_t position, std::string_view bytes);
  // Writes `bytes` at `position` in one write that no signal cuts in two,
  // and puts `previous` (what the file held there) back when it fails, so
  // that a failed write leaves the file as it was.
  void WriteWhole(int number, std::int32_t position, std::span<const std::uint8_t> bytes,
                  std::span<const std::uint8_t> previous);
  void Close(int number);
  void CloseAll();

  // What the last open was given, and the system's refusal that failed the
  // last operation, for the line that tells the user which cause it was:
  // nothing when the system refused nothing (a name the rules refused, a
  // file that is no map).
  struct Refusal {
    SysError error = SysError::None;
    int code = 0;
  };
  const std::string& lastName() const { return lastName_; }
  bool lastNamedDevice() const { return lastNamedDevice_; }
  // Whether the last name was a host path, spelled as the host spells its
  // names, rather than a name typed in the console's code page.
  bool lastNameIsHostPath() const { return lastNameIsHostPath_; }
  const Refusal& lastRefusal() const { return lastRefusal_; }
  // The system's own words for the last refusal.
  std::string refusalWords() const { return files_.errorText(lastRefusal_.code); }

  bool isOpen(int number) const { return table_.count(number) != 0; }
  // Whether the number is open on a regular file: no device, no folder.
  bool isRegularFile(int number) const;

 private:
  enum class Mode { Check, Update };
  struct Entry {
    Mode mode;
    FileHandle handle;
    std::string resolvedName;
    bool characterDevice;
    bool regularFile;
    // The refusal that left the file open with less access than asked: a
    // write refused later is refused for this reason.
    Refusal weakenedBy;
  };

  OpenTarget prepareOpen(std::string_view name, int number);
  void noteOpen(std::string_view name, int number, bool hostPath);
  void addEntry(int number, Mode mode, const OpenResult& opened, const OpenTarget& target,
                Refusal weakenedBy);
  OpenResult openWithBestAccess(const std::string& path, Refusal& weakenedBy);
  void holdAgainstOtherRuns(const OpenResult& opened);
  OpenResult openHeld(const std::string& path, Refusal& weakenedBy);
  Entry& updateEntry(int number, std::int32_t position);
  std::int64_t writeOffset(const Entry& entry, std::int32_t position, std::size_t count) const;
  void failWrite(int number, const TransferResult& written, std::size_t count);
  std::size_t readInto(const Entry& entry, std::int64_t offset, std::uint8_t* area,
                       std::size_t count);

  void noteRefusal(SysError error, int code) { lastRefusal_ = Refusal{error, code}; }

  FileSystem& files_;
  std::map<int, Entry> table_;
  std::string lastName_;
  bool lastNamedDevice_ = false;
  bool lastNameIsHostPath_ = false;
  Refusal lastRefusal_;
};

}  // namespace pelmora
