#include "platform/linux/posix_file_system.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/linux/replacement_file.hpp"
#include "platform/linux/terminal_session.hpp"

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
//   ENOSPC, EDQUOT         no room: disk full
//   EFBIG                  past the file-size limit: disk full
//   EMFILE, ENFILE         out of handles
//   EIO                    device error;  ENXIO, ENODEV, ENOMEDIUM  not ready
SysError fromErrno(int error, const std::string& path) {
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
    case EFBIG:
      return SysError::NoSpace;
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

// Without blocking, so that a FIFO with no writer or a serial port with no
// carrier cannot hold the open up; what such a thing is, is told right after.
int openFlags(Access access) {
  const int common = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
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

// A FIFO or a socket gives bytes only while some other program sends them,
// and a terminal only while someone types: none can serve as a map, and a
// read from one could wait for ever.
bool cannotServeAsAFile(int fd, const struct stat& st) {
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return true;
  return S_ISCHR(st.st_mode) && ::isatty(fd) == 1;
}

ListedKind listedKindOf(unsigned char type) {
  switch (type) {
    case DT_REG:
      return ListedKind::Regular;
    case DT_DIR:
      return ListedKind::Directory;
    case DT_LNK:
      return ListedKind::Link;
    case DT_UNKNOWN:
      return ListedKind::Unknown;
    default:
      return ListedKind::Other;
  }
}

OpenResult refusedOpen(SysError error, int code) {
  OpenResult result{error, NoFileHandle};
  result.code = code;
  return result;
}

TransferResult refusedTransfer(int code) {
  return TransferResult{fromErrno(code, std::string()), 0, code};
}

// An open that fails with ENXIO may have met a socket (which never opens) or
// a FIFO without a reader (opened for writing without blocking).
bool isFifoOrSocket(int at, const std::string& path) {
  struct stat st {};
  return ::fstatat(at, path.c_str(), &st, 0) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

FileIdentity identityOf(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

EntryStatus statusOf(int at, const std::string& path, bool followLinks) {
  struct stat st {};
  if (::fstatat(at, path.c_str(), &st, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
    const int code = errno;
    return EntryStatus{fromErrno(code, path), EntryKind::Other, code};
  }
  if (S_ISREG(st.st_mode)) return EntryStatus{SysError::None, EntryKind::Regular};
  if (S_ISDIR(st.st_mode)) return EntryStatus{SysError::None, EntryKind::Directory};
  return EntryStatus{SysError::None, EntryKind::Other};
}

}  // namespace

template <typename Call>
auto PosixFileSystem::restartAfterSignal(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
    if (session_) session_->wait(TerminalSession::Now);
  }
}

OpenResult PosixFileSystem::open(const std::string& path, Access access) {
  return openAt(AT_FDCWD, path, access);
}

OpenResult PosixFileSystem::openIn(FileHandle folder, const std::string& name, Access access) {
  return openAt(folder, name, access);
}

OpenResult PosixFileSystem::openAt(int at, const std::string& path, Access access) {
  const int fd = restartAfterSignal([&] { return ::openat(at, path.c_str(), openFlags(access)); });
  if (fd < 0) {
    const int code = errno;
    if (code == ENXIO && isFifoOrSocket(at, path)) return refusedOpen(SysError::NotAFile, 0);
    return refusedOpen(fromErrno(code, path), code);
  }
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  // A directory opens for reading here, but it is no file of bytes.
  if (known && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return refusedOpen(SysError::AccessDenied, EISDIR);
  }
  if (known && cannotServeAsAFile(fd, st)) {
    ::close(fd);
    return refusedOpen(SysError::NotAFile, 0);
  }
  // Other devices keep their own way of waiting for data. Not waiting is
  // the only status the open set (the access mode is no status), so no
  // status at all is what is left, and there is nothing to ask first. A
  // regular file never waits, whatever its status says.
  if (!(known && S_ISREG(st.st_mode))) ::fcntl(fd, F_SETFL, 0);
  OpenResult opened{SysError::None, fd, known && S_ISCHR(st.st_mode), known && S_ISREG(st.st_mode)};
  if (known) opened.identity = identityOf(st);
  return opened;
}

OpenResult PosixFileSystem::openFolder(const std::string& path) {
  return openFolderAt(AT_FDCWD, path, 0);
}

// With O_NOFOLLOW, a link fails as ELOOP; anything else that is no folder
// fails as ENOTDIR, before it is opened (a FIFO never blocks the walk).
OpenResult PosixFileSystem::openFolderIn(FileHandle folder, const std::string& name) {
  OpenResult opened = openFolderAt(folder, name, O_NOFOLLOW);
  if (opened.code == ELOOP || opened.code == ENOTDIR) opened.error = SysError::NotAFile;
  return opened;
}

OpenResult PosixFileSystem::openFolderAt(int at, const std::string& path, int flags) {
  const int fd = restartAfterSignal([&] {
    return ::openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY | flags);
  });
  if (fd < 0) {
    const int code = errno;
    return refusedOpen(fromErrno(code, path), code);
  }
  OpenResult opened{SysError::None, fd};
  struct stat st {};
  if (::fstat(fd, &st) == 0) opened.identity = identityOf(st);
  return opened;
}

CloseResult PosixFileSystem::close(FileHandle handle) {
  // The descriptor is gone even when close reports an error, so it is never
  // retried.
  if (::close(handle) == 0 || errno == EINTR) return CloseResult{};
  return CloseResult{fromErrno(errno, std::string()), errno};
}

// An advisory lock: it binds only programs that ask for it too, which is
// enough to keep two runs of this program from mixing their changes.
SysError PosixFileSystem::lockExclusive(FileHandle handle) {
  if (::flock(handle, LOCK_EX | LOCK_NB) == 0) return SysError::None;
  if (errno == EWOULDBLOCK) return SysError::SharingViolation;
  return SysError::None;
}

bool PosixFileSystem::pathLeadsTo(const std::string& path, const FileIdentity& held) {
  struct stat named {};
  return ::stat(path.c_str(), &named) == 0 && identityOf(named) == held;
}

TransferResult PosixFileSystem::writeAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const TransferResult put =
        writeAt(fd, static_cast<std::int64_t>(done), bytes.data() + done, bytes.size() - done);
    if (put.error != SysError::None) return put;
    if (put.count == 0) return TransferResult{SysError::NoSpace, done, ENOSPC};
    done += put.count;
  }
  return TransferResult{SysError::None, done};
}

TransferResult PosixFileSystem::replaceWhole(const std::string& path, FileHandle original,
                                             std::span<const std::uint8_t> bytes) {
  const Replacement replaced = replaceFile(path, original, [&](int fd) {
    const TransferResult put = writeAll(fd, bytes);
    return put.error == SysError::None ? 0 : (put.code != 0 ? put.code : EIO);
  });
  if (replaced.otherFile) return TransferResult{SysError::SharingViolation, 0};
  if (replaced.error != 0)
    return TransferResult{fromErrno(replaced.error, path), 0, replaced.error};
  return TransferResult{SysError::None, bytes.size()};
}

// The same kind of lock, so that it meets the one that a change holds.
SysError PosixFileSystem::probeLock(FileHandle handle) {
  if (::flock(handle, LOCK_SH | LOCK_NB) == 0) {
    ::flock(handle, LOCK_UN);
    return SysError::None;
  }
  if (errno == EWOULDBLOCK) return SysError::SharingViolation;
  return SysError::None;
}

// Every signal is held but the faults that the program's own steps raise,
// which cannot wait: a kill, a hang-up, a Ctrl-C or a timer that comes
// meanwhile is taken in right after the step, by whatever handles it then.
void PosixFileSystem::withEndsHeld(const std::function<void()>& step) {
  sigset_t held;
  sigfillset(&held);
  for (int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS}) sigdelset(&held, fault);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &held, &before);
  struct Release {
    const sigset_t& mask;
    ~Release() { sigprocmask(SIG_SETMASK, &mask, nullptr); }
  } release{before};
  step();
}

// Character devices on this system carry bytes unchanged already, but for
// terminals; and a terminal named as a map file is left as it is, since
// changing its modes would outlive the program.
SysError PosixFileSystem::setRawDevice(FileHandle) {
  return SysError::None;
}

TransferResult PosixFileSystem::readAt(FileHandle handle, std::int64_t offset, std::uint8_t* into,
                                       std::size_t count) {
  const ssize_t n = restartAfterSignal([&] {
    return offset < 0 ? ::read(handle, into, count) : ::pread(handle, into, count, offset);
  });
  if (n < 0) return refusedTransfer(errno);
  return TransferResult{SysError::None, static_cast<std::size_t>(n)};
}

TransferResult PosixFileSystem::writeAt(FileHandle handle, std::int64_t offset,
                                        const std::uint8_t* bytes, std::size_t count) {
  const ssize_t n = restartAfterSignal([&] {
    return offset < 0 ? ::write(handle, bytes, count) : ::pwrite(handle, bytes, count, offset);
  });
  if (n < 0) return refusedTransfer(errno);
  return TransferResult{SysError::None, static_cast<std::size_t>(n)};
}

std::string PosixFileSystem::errorText(int code) {
  return code == 0 ? std::string() : std::string(std::strerror(code));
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

namespace {

DirectoryListing listingOf(DIR* opened, const std::string& path) {
  DirectoryListing listing;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opened, ::closedir);
  if (!dir) {
    listing.code = errno;
    listing.error = fromErrno(listing.code, path);
    return listing;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    listing.names.push_back(name);
    listing.kinds.push_back(listedKindOf(entry->d_type));
  }
  return listing;
}

}  // namespace

DirectoryListing PosixFileSystem::listDirectory(const std::string& path) {
  return listingOf(::opendir(path.c_str()), path);
}

// Read straight from the folder's own descriptor, which stays open for the
// opens of its entries: a directory stream would need a copy of it, and
// the checks and the close that come with one, for every folder of a walk.
// A second listing starts over.
DirectoryListing PosixFileSystem::listFolder(FileHandle folder) {
  DirectoryListing listing;
  alignas(dirent64) char entries[32 * 1024];
  ssize_t got = ::lseek(folder, 0, SEEK_SET) < 0 ? -1 : 0;
  while (got >= 0 && (got = ::getdents64(folder, entries, sizeof entries)) > 0) {
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      listing.names.emplace_back(name);
      listing.kinds.push_back(listedKindOf(entry->d_type));
    }
  }
  if (got < 0) {
    listing.code = errno;
    listing.error = fromErrno(listing.code, std::string());
    listing.names.clear();
    listing.kinds.clear();
  }
  return listing;
}

// With the effective ids, as the open itself is judged, and the link
// followed, as the open follows it. The rights do not tell a file that only
// grows: the open for writing that a change makes, at a position and not at
// the end, is refused to everyone there, root included.
CheckResult PosixFileSystem::writeAccess(const std::string& path) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    const int code = errno;
    return CheckResult{fromErrno(code, path), code};
  }
  struct statx st {};
  if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, 0, &st) == 0 &&
      (st.stx_attributes_mask & st.stx_attributes & STATX_ATTR_APPEND) != 0) {
    return CheckResult{fromErrno(EPERM, path), EPERM};
  }
  return CheckResult{};
}

EntryStatus PosixFileSystem::linkStatus(const std::string& path) {
  return statusOf(AT_FDCWD, path, false);
}

EntryStatus PosixFileSystem::status(const std::string& path) {
  return statusOf(AT_FDCWD, path, true);
}

EntryStatus PosixFileSystem::statusIn(FileHandle folder, const std::string& name, bool followLink) {
  return statusOf(folder, name, followLink);
}

}  // namespace pelmora
