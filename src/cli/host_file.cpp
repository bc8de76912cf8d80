/*
 * Turns platform calls on one open file into plain results or thrown refusals. Both constructors
 * end in take, which fills in the handle and identity and sets open_; lock goes through close and
 * take again when the path has come to name another file, so identity() can differ after it. The
 * destructor closes only what open_ still marks as open.
 */
#include "cli/host_file.hpp"

#include "cli/path_failure.hpp"
#include "mapfile/whole_write.hpp"

namespace pelmora {

HostFile::HostFile(FileSystem& files, const std::string& path, Access access)
    : HostFile(files, path, access, files.open(path, access)) {}

HostFile::HostFile(FileSystem& files, const std::string& path, Access access,
                   const OpenResult& opened)
    : files_(files), path_(path), access_(access) {
  take(opened);
}

void HostFile::take(const OpenResult& opened) {
  // Thrown before any field is set: in lock, close has already cleared open_, so a failed
  // reopening leaves the destructor no old handle to close.
  if (opened.error != SysError::None) throw refusal(files_, opened.error, opened.code);
  handle_ = opened.handle;
  identity_ = opened.identity;
  regularFile_ = opened.regularFile;
  open_ = true;
}

HostFile::~HostFile() {
  // The result is dropped, as a destructor must not throw.
  if (open_) files_.close(handle_);
}

namespace {

void refuseIfHeld(FileSystem& files, SysError locked) {
  if (locked == SysError::SharingViolation) throw PathFailure(HeldByAnotherProgram);
  if (locked != SysError::None) throw refusal(files, locked, 0);
}

// How often a hold is taken again on a path whose file was replaced under
// it, each time by another change, before the path is given up as held.
constexpr int HoldAttempts = 16;

}  // namespace

void HostFile::lock() {
  for (int attempt = 0; attempt < HoldAttempts; ++attempt) {
    refuseIfHeld(files_, files_.lockExclusive(handle_));
    // Asked only once the hold is taken: asked earlier, another change could still replace the
    // file between the answer and the hold.
    if (files_.pathLeadsTo(path_, identity_)) return;
    close();
    take(files_.open(path_, access_));
  }
  throw PathFailure(HeldByAnotherProgram);
}

void HostFile::replaceWhole(std::span<const std::uint8_t> bytes) {
  // Starts as a failure, so that only the call inside can make it a success.
  TransferResult put{SysError::Other, 0};
  files_.withEndsHeld([&] { put = files_.replaceWhole(path_, handle_, bytes); });
  if (put.error == SysError::SharingViolation) throw PathFailure(HeldByAnotherProgram);
  if (put.error == SysError::AccessDenied || put.error == SysError::WriteProtected) {
    throw PathFailure(FolderNotWritable + (": " + reasonFor(files_, put.error, put.code)));
  }
  if (put.error != SysError::None) throw refusal(files_, put.error, put.code);
  // The new map is another file: a walk that meets it again by another
  // name (a link to it) must know it as the one just changed.
  const OpenResult now = files_.open(path_, Access::ReadOnly);
  // The map is already replaced by now, so this is no refusal: replacedBy_ just stays as it was.
  if (now.error != SysError::None) return;
  replacedBy_ = now.identity;
  files_.close(now.handle);
}

void HostFile::checkNotHeld() {
  refuseIfHeld(files_, files_.probeLock(handle_));
}

std::size_t HostFile::read(std::int64_t offset, std::uint8_t* into, std::size_t count) {
  std::size_t held = 0;
  // Of 100 bytes asked for, reads of 60 and 40 give 100, while 60 and then 0 give 60. Callers may
  // take a short count as the end of the file, so one partial read must not end the loop.
  while (held < count) {
    const TransferResult got =
        files_.readAt(handle_, offset + static_cast<std::int64_t>(held), into + held, count - held);
    if (got.error != SysError::None) throw refusal(files_, got.error, got.code);
    if (got.count == 0) break;
    held += got.count;
  }
  return held;
}

void HostFile::writeWhole(const TerrainWrite& write) {
  const TransferResult put =
      pelmora::writeWhole(files_, handle_, write.offset, write.bytes, write.previous);
  if (put.error != SysError::None) throw refusal(files_, put.error, put.code);
  if (put.count != write.bytes.size()) throw refusal(files_, SysError::NoSpace, 0);
}

void HostFile::refuse(MapRefusal why) {
  throw PathFailure(why == MapRefusal::NotAMap ? NotAMapFile : TerrainWordUnknown);
}

void HostFile::close() {
  // Cleared first, so that the destructor does not close the handle again when the throw below
  // unwinds.
  open_ = false;
  const CloseResult closed = files_.close(handle_);
  if (closed.error != SysError::None) throw refusal(files_, closed.error, closed.code);
}

}  // namespace pelmora
