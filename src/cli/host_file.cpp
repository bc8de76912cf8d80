#include "cli/host_file.hpp"

#include "cli/path_failure.hpp"

namespace pelmora {

HostFile::HostFile(FileSystem& files, const std::string& path, Access access) : files_(files) {
  const OpenResult opened = files_.open(path, access);
  if (opened.error != SysError::None) throw PathFailure(opened.error);
  handle_ = opened.handle;
  open_ = true;
}

HostFile::~HostFile() {
  if (open_) files_.close(handle_);
}

std::size_t HostFile::read(std::int64_t offset, std::uint8_t* into, std::size_t count) {
  std::size_t held = 0;
  while (held < count) {
    const TransferResult got =
        files_.readAt(handle_, offset + static_cast<std::int64_t>(held), into + held, count - held);
    if (got.error != SysError::None) throw PathFailure(got.error);
    if (got.count == 0) break;
    held += got.count;
  }
  return held;
}

void HostFile::write(std::int64_t offset, std::uint8_t byte) {
  const TransferResult put = files_.writeAt(handle_, offset, &byte, 1);
  if (put.error != SysError::None) throw PathFailure(put.error);
  if (put.count != 1) throw PathFailure(SysError::NoSpace);
}

void HostFile::close() {
  open_ = false;
  const SysError error = files_.close(handle_);
  if (error != SysError::None) throw PathFailure(error);
}

}  // namespace pelmora
