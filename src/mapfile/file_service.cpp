#include "mapfile/file_service.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "failure/run_time_failure.hpp"
#include "mapfile/system_errors.hpp"
#include "mapfile/whole_write.hpp"

namespace pelmora {

namespace {

constexpr int LargestFileNumber = 255;

// How often a hold is taken again on a path whose file was replaced under
// it, each time by another change, before the path is given up as held.
constexpr int HoldAttempts = 16;

[[noreturn]] void fail(FailureKind kind) {
  throw RunTimeFailure(kind);
}

bool accessDenied(SysError e) {
  // A read-only medium refuses a writing open the way a read-only file does,
  // so both fall back to weaker access.
  return e == SysError::AccessDenied || e == SysError::SharingViolation ||
         e == SysError::WriteProtected || e == SysError::NotAFile;
}

// The failure of an open that the sequence does not handle itself.
[[noreturn]] void failOpen(SysError error, FailureKind otherwise) {
  if (auto kind = deviceLevelFailure(error, false)) fail(*kind);
  if (error == SysError::TooManyOpenFiles) fail(FailureKind::TooManyFiles);
  if (error == SysError::PathNotFound) fail(FailureKind::PathNotFound);
  fail(otherwise);
}

// Devices are never opened for update; for the existence check only the
// keyboard and the serial ports can be read from.
void checkDeviceOpen(Device device, bool forUpdate) {
  if (forUpdate) fail(FailureKind::BadFileMode);
  switch (device) {
    case Device::Kybd:
    case Device::Com1:
    case Device::Com2:
      return;
    case Device::Pipe:
      fail(FailureKind::DeviceUnavailable);
    default:
      fail(FailureKind::BadFileMode);
  }
}

}  // namespace

void FileService::noteOpen(std::string_view name, int number, bool hostPath) {
  lastName_ = name;
  lastNamedDevice_ = false;
  lastNameIsHostPath_ = hostPath;
  lastRefusal_ = Refusal{};
  if (name.empty() || number <= 0 || number > LargestFileNumber) {
    fail(FailureKind::BadFileNameOrNumber);
  }
}

OpenTarget FileService::prepareOpen(std::string_view name, int number) {
  noteOpen(name, number, false);
  OpenTarget target = resolveOpenTarget(name, files_);
  lastNamedDevice_ = target.device.has_value();
  if (isOpen(number)) fail(FailureKind::FileAlreadyOpen);
  return target;
}

void FileService::addEntry(int number, Mode mode, const OpenResult& opened,
                           const OpenTarget& target, Refusal weakenedBy) {
  const bool device = target.device.has_value() || opened.characterDevice;
  table_[number] = Entry{
      mode, opened.handle, target.resolvedName, device, !device && opened.regularFile, weakenedBy};
  if (device && !target.device && files_.setRawDevice(opened.handle) != SysError::None) {
    fail(FailureKind::DeviceIoError);
  }
}

void FileService::OpenForCheck(std::string_view name, int number) {
  const OpenTarget target = prepareOpen(name, number);
  if (target.device) {
    checkDeviceOpen(*target.device, false);
    addEntry(number, Mode::Check, OpenResult{}, target, Refusal{});
    return;
  }
  const OpenResult opened = files_.open(target.hostPath, Access::ReadOnly);
  if (opened.error != SysError::None) {
    noteRefusal(opened.error, opened.code);
    if (accessDenied(opened.error)) fail(refusedAccess(opened.error, false));
    failOpen(opened.error, FailureKind::FileNotFound);
  }
  addEntry(number, Mode::Check, opened, target, Refusal{});
}

void FileService::OpenForUpdate(std::string_view name, int number) {
  const OpenTarget target = prepareOpen(name, number);
  if (target.device) checkDeviceOpen(*target.device, true);
  Refusal weakenedBy;
  const OpenResult opened = openHeld(target.hostPath, weakenedBy);
  addEntry(number, Mode::Update, opened, target, weakenedBy);
}

void FileService::OpenPathForUpdate(const std::string& path, int number) {
  noteOpen(path, number, true);
  if (isOpen(number)) fail(FailureKind::FileAlreadyOpen);
  Refusal weakenedBy;
  const OpenResult opened = openHeld(path, weakenedBy);
  if (opened.characterDevice) {
    // Never put in the raw mode that a device opened for a map is given.
    files_.close(opened.handle);
    lastNamedDevice_ = true;
    fail(FailureKind::BadFileMode);
  }
  addEntry(number, Mode::Update, opened, OpenTarget{std::nullopt, path, path}, weakenedBy);
}

// The file held is the one the path names once the hold is taken: a change
// that replaced the map whole while this open was made leaves the file
// opened with no name, and a write to it would be lost. The path is then
// opened again.
OpenResult FileService::openHeld(const std::string& path, Refusal& weakenedBy) {
  for (int attempt = 0; attempt < HoldAttempts; ++attempt) {
    const OpenResult opened = openWithBestAccess(path, weakenedBy);
    holdAgainstOtherRuns(opened);
    if (opened.characterDevice || files_.pathLeadsTo(path, opened.identity)) return opened;
    files_.close(opened.handle);
  }
  noteRefusal(SysError::SharingViolation, 0);
  fail(refusedAccess(SysError::SharingViolation, false));
}

// Two runs on one map at once could each write a word the other did not
// choose: the map is held from this open to its close, and a run that finds
// it held fails as a lock violation.
void FileService::holdAgainstOtherRuns(const OpenResult& opened) {
  if (opened.characterDevice) return;
  const SysError locked = files_.lockExclusive(opened.handle);
  if (locked == SysError::None) return;
  noteRefusal(locked, 0);
  files_.close(opened.handle);
  fail(refusedAccess(locked, false));
}

// Opens with the most access the system grants. The existence check came
// just before; a file that is gone by now is not made anew, as an empty
// file with one byte in it would be no map.
OpenResult FileService::openWithBestAccess(const std::string& path, Refusal& weakenedBy) {
  OpenResult opened = files_.open(path, Access::ReadWrite);
  noteRefusal(opened.error, opened.code);
  if (opened.error == SysError::FileNotFound) fail(FailureKind::FileNotFound);
  if (accessDenied(opened.error)) {
    // A file that may only be read still opens; the refusal then comes at
    // the first write.
    for (Access weaker : {Access::WriteOnly, Access::ReadOnly}) {
      opened = files_.open(path, weaker);
      if (!accessDenied(opened.error)) break;
    }
    if (opened.error != SysError::None) noteRefusal(opened.error, opened.code);
    if (accessDenied(opened.error)) fail(refusedAccess(opened.error, false));
  }
  if (opened.error != SysError::None) failOpen(opened.error, FailureKind::PathFileAccessError);
  // A weaker access was granted: nothing is refused yet.
  weakenedBy = std::exchange(lastRefusal_, Refusal{});
  return opened;
}

FileService::Entry& FileService::updateEntry(int number, std::int32_t position) {
  if (position <= 0) fail(FailureKind::BadRecordNumber);
  const auto it = table_.find(number);
  if (it == table_.end()) fail(FailureKind::BadFileNameOrNumber);
  if (it->second.mode != Mode::Update) fail(FailureKind::BadFileMode);
  return it->second;
}

std::size_t FileService::ReadAt(int number, std::int32_t position, std::uint8_t* area,
                                std::size_t count) {
  Entry& entry = updateEntry(number, position);
  const std::int64_t offset = position - 1;
  if (offset + static_cast<std::int64_t>(count) > std::numeric_limits<std::int32_t>::max()) {
    fail(FailureKind::BadRecordNumber);
  }
  const std::size_t held = readInto(entry, offset, area, count);
  std::fill(area + held, area + count, std::uint8_t{0});
  return held;
}

// A file system may hand back fewer bytes than asked without the file having
// ended (a network or user-space file system); only a read of none is the
// end. A device gives what it has in one read, and the rest reads as zero.
// Even a read of nothing asks the system once, so that a handle that may not
// be read is refused whatever the count.
std::size_t FileService::readInto(const Entry& entry, std::int64_t offset, std::uint8_t* area,
                                  std::size_t count) {
  std::size_t held = 0;
  do {
    const std::int64_t at = entry.characterDevice ? -1 : offset + static_cast<std::int64_t>(held);
    const TransferResult read = files_.readAt(entry.handle, at, area + held, count - held);
    if (read.error != SysError::None) {
      noteRefusal(read.error, read.code);
      failTransfer(read.error, entry.characterDevice);
    }
    held += std::min(read.count, count - held);
    if (read.count == 0 || entry.characterDevice) break;
  } while (held < count);
  return held;
}

void FileService::WriteAt(int number, std::int32_t position, std::string_view bytes) {
  Entry& entry = updateEntry(number, position);
  if (bytes.empty()) return;
  const std::int64_t offset = writeOffset(entry, position, bytes.size());
  const TransferResult written = files_.writeAt(
      entry.handle, offset, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  failWrite(number, written, bytes.size());
}

void FileService::WriteWhole(int number, std::int32_t position, std::span<const std::uint8_t> bytes,
                             std::span<const std::uint8_t> previous) {
  Entry& entry = updateEntry(number, position);
  if (bytes.empty()) return;
  const std::int64_t offset = writeOffset(entry, position, bytes.size());
  failWrite(number, writeWhole(files_, entry.handle, offset, bytes, previous), bytes.size());
}

// A device is written at its own position.
std::int64_t FileService::writeOffset(const Entry& entry, std::int32_t position,
                                      std::size_t count) const {
  const std::int64_t offset = position - 1;
  if (offset + static_cast<std::int64_t>(count) > std::numeric_limits<std::int32_t>::max()) {
    fail(FailureKind::BadRecordNumber);
  }
  return entry.characterDevice ? -1 : offset;
}

// Raises the failure of a write that was refused or came back short.
void FileService::failWrite(int number, const TransferResult& written, std::size_t count) {
  const Entry& entry = table_.at(number);
  const bool device = entry.characterDevice;
  // A file opened for reading alone refuses the write as a bad handle; the
  // reason is the refusal of the open for writing.
  const bool weakened = written.error != SysError::None && entry.weakenedBy.error != SysError::None;
  lastRefusal_ = weakened ? entry.weakenedBy : Refusal{written.error, written.code};
  const bool full = written.error == SysError::NoSpace ||
                    (written.error == SysError::None && written.count < count);
  if (full) {
    // A short write leaves the file in an unknown state: it is closed before
    // the failure is raised.
    Close(number);
    fail(device ? FailureKind::DeviceIoError : FailureKind::DiskFull);
  }
  if (written.error != SysError::None) failTransfer(written.error, device);
}

bool FileService::isRegularFile(int number) const {
  const auto it = table_.find(number);
  return it != table_.end() && it->second.regularFile;
}

void FileService::Close(int number) {
  const auto it = table_.find(number);
  if (it == table_.end()) return;
  const Entry entry = it->second;
  table_.erase(it);
  if (entry.handle == NoFileHandle) return;
  const CloseResult closed = files_.close(entry.handle);
  if (closed.error != SysError::None) {
    noteRefusal(closed.error, closed.code);
    failTransfer(closed.error, entry.characterDevice);
  }
}

// Every entry is closed even when one refuses; the first refusal is raised
// once all are done.
void FileService::CloseAll() {
  std::optional<RunTimeFailure> refused;
  while (!table_.empty()) {
    try {
      Close(table_.begin()->first);
    } catch (const RunTimeFailure& failure) {
      if (!refused) refused = failure;
    }
  }
  if (refused) throw *refused;
}

}  // namespace pelmora
