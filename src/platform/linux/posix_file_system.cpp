#include "platform/linux/posix_file_system.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace pelmora {

namespace {

// Whether the directory that would hold `path` exists: it tells a missing
// file (ENOENT in an existing directory) from a missing path.
bool parentExists(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// errno, in the terms the file service reasons in.
//   ENOENT                 missing file, or missing path when its directory is gone
//   ENOTDIR, ELOOP         path not found
//   EACCES, EPERM, EISDIR  access denied (EBADF too: a write through a read-only handle)
//   ETXTBSY, EBUSY, EAGAIN a sharing or lock violation
//   EROFS                  write-protected medium
//   ENOSPC, EDQUOT         no room: no directory entry when creating, disk full when writing
//   EMFILE, ENFILE         out of handles
//   EIO                    device error;  ENXIO, ENODEV, ENOMEDIUM  not ready
SysError fromErrno(int error, const std::string& path, bool creating) {
  switch (error) {
    case ENOENT:
      return parentExists(path) ? SysError::FileNotFound : SysError::PathNotFound;
    case ENOTDIR:
    case ELOOP:
      return SysError::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBADF:
      return SysError::AccessDenied;
    case ETXTBSY:
    case EBUSY:
    case EAGAIN:
      return SysError::SharingViolation;
    case EROFS:
      return SysError::WriteProtected;
    case ENOSPC:
    case EDQUOT:
      return creating ? SysError::DirectoryFull : SysError::NoSpace;
    case EMFILE:
    case ENFILE:
      return SysError::TooManyOpenFiles;
    case EIO:
      return SysError::DeviceError;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return SysError::NotReady;
    case ENAMETOOLONG:
      return SysError::NameTooLong;
    case ENOMEM:
      return SysError::OutOfMemory;
    default:
      return SysError::Other;
  }
}

int openFlags(Access access) {
  const int common = O_CLOEXEC | O_NOCTTY;
  switch (access) {
    case Access::ReadOnly:
      return O_RDONLY | common;
    case Access::WriteOnly:
      return O_WRONLY | common;
    case Access::ReadWrite:
      return O_RDWR | common;
  }
  return O_RDONLY | common;
}

template <typename Call>
ssize_t retryOnSignal(Call call) {
  ssize_t n;
  do {
    n = call();
  } while (n < 0 && errno == EINTR);
  return n;
}

}  // namespace

OpenResult PosixFileSystem::open(const std::string& path, Access access) {
  const int fd =
      static_cast<int>(retryOnSignal([&] { return ::open(path.c_str(), openFlags(access)); }));
  if (fd < 0) return OpenResult{fromErrno(errno, path, false), NoFileHandle};
  // A directory opens for reading here, but it is no file to read bytes
  // from: refuse it as the open of any other thing that may not be read.
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  if (known && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return OpenResult{SysError::AccessDenied, NoFileHandle};
  }
  return OpenResult{SysError::None, fd, known && S_ISCHR(st.st_mode)};
}

OpenResult PosixFileSystem::create(const std::string& path) {
  const int fd = static_cast<int>(retryOnSignal([&] {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  }));
  if (fd < 0) return OpenResult{fromErrno(errno, path, true), NoFileHandle};
  return OpenResult{SysError::None, fd};
}

SysError PosixFileSystem::close(FileHandle handle) {
  // The descriptor is gone even when close reports an error, so it is never
  // retried.
  if (::close(handle) == 0 || errno == EINTR) return SysError::None;
  return fromErrno(errno, std::string(), false);
}

// Character devices on this system carry bytes unchanged already, but for
// terminals; and a terminal named as a map file is left as it is, since
// changing its modes would outlive the program.
SysError PosixFileSystem::setRawDevice(FileHandle) {
  return SysError::None;
}

TransferResult PosixFileSystem::readAt(FileHandle handle, std::int64_t offset, std::uint8_t* into,
                                       std::size_t count) {
  const ssize_t n = retryOnSignal([&] {
    return offset < 0 ? ::read(handle, into, count) : ::pread(handle, into, count, offset);
  });
  if (n < 0) return TransferResult{fromErrno(errno, std::string(), false), 0};
  return TransferResult{SysError::None, static_cast<std::size_t>(n)};
}

TransferResult PosixFileSystem::writeAt(FileHandle handle, std::int64_t offset,
                                        const std::uint8_t* bytes, std::size_t count) {
  const ssize_t n = retryOnSignal([&] {
    return offset < 0 ? ::write(handle, bytes, count) : ::pwrite(handle, bytes, count, offset);
  });
  if (n < 0) return TransferResult{fromErrno(errno, std::string(), false), 0};
  return TransferResult{SysError::None, static_cast<std::size_t>(n)};
}

// One tree: the drive C: is its root, and its current folder is the
// working directory.
HostDrives PosixFileSystem::drives() {
  std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), std::free);
  return HostDrives{'C', {HostDrive{'C', "/", cwd ? std::string(cwd.get()) : std::string()}}};
}

bool PosixFileSystem::entryExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

DirectoryListing PosixFileSystem::listDirectory(const std::string& path) {
  DirectoryListing listing;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
  if (!dir) {
    listing.error = fromErrno(errno, path, false);
    return listing;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") listing.names.push_back(name);
  }
  return listing;
}

}  // namespace pelmora
