// A small FUSE file system for the tests: it shows the files of a backing
// folder and misbehaves on request, so that faults that ordinary disks
// never show can be made for real.
//
//   pelmora_faultfs BACKING MOUNTPOINT [--short-reads=N] [--fail-writes=K:ERR,...]
//                   [--fail-closes=K:ERR,...] [--block-reads]
//
//   --short-reads=N   every read returns at most N bytes, as some network and
//                     user-space file systems do
//   --fail-writes=... the K-th write to the mount (counted from 1) fails with
//                     ERR: EIO, ENOSPC, EDQUOT, EFBIG, EROFS or EINTR
//   --fail-closes=... the same for the K-th close, as a network file system
//                     reports a write it could not make late, at the close
//   --block-reads     a read waits until it is interrupted by a signal in the
//                     reading process, then fails with EINTR (60 s at most)
//   --hold-writes-at=OFFSET
//                     the first write that begins at OFFSET is held for 2 s:
//                     it fails with EINTR when the writing process takes a
//                     signal meanwhile, and goes through otherwise
//   --hold-marker=PATH
//                     the file made when a write is held, for the test to
//                     know when to send its signal
//
// Files may be made, renamed, removed and given a mode and an owner, as a
// change that writes a whole new map beside the old one does.
//
// Files are opened for direct transfer, so that every read and write of the
// program reaches this file system as it was made, without the page cache
// merging or splitting it.

#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Faults {
  std::string backing;
  std::size_t shortReads = 0;     // 0: reads are whole
  std::map<int, int> failWrites;  // write number -> errno
  std::map<int, int> failCloses;  // close number -> errno
  bool blockReads = false;
  off_t holdWritesAt = -1;
  std::string holdMarker;
};

Faults faults;
std::atomic<int> writes{0};
std::atomic<int> closes{0};

std::string backingPath(const char* path) {
  return faults.backing + path;
}

int fsGetattr(const char* path, struct stat* st, fuse_file_info*) {
  return ::lstat(backingPath(path).c_str(), st) == 0 ? 0 : -errno;
}

int fsReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
              fuse_readdir_flags) {
  DIR* dir = ::opendir(backingPath(path).c_str());
  if (dir == nullptr) return -errno;
  while (const dirent* entry = ::readdir(dir)) {
    fill(buffer, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  }
  ::closedir(dir);
  return 0;
}

int fsOpen(const char* path, fuse_file_info* info) {
  const int fd = ::open(backingPath(path).c_str(), info->flags & ~(O_CREAT | O_EXCL | O_NOCTTY));
  if (fd < 0) return -errno;
  info->fh = static_cast<std::uint64_t>(fd);
  info->direct_io = 1;
  return 0;
}

// Called at every close of a descriptor of the file, which fails with what
// this returns.
int fsFlush(const char*, fuse_file_info*) {
  const int number = ++closes;
  const auto failing = faults.failCloses.find(number);
  return failing != faults.failCloses.end() ? -failing->second : 0;
}

int fsRelease(const char*, fuse_file_info* info) {
  ::close(static_cast<int>(info->fh));
  return 0;
}

int waitForInterrupt() {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < giveUp) {
    if (fuse_interrupted()) return -EINTR;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -EIO;
}

int fsRead(const char*, char* buffer, std::size_t size, off_t offset, fuse_file_info* info) {
  if (faults.blockReads) return waitForInterrupt();
  if (faults.shortReads != 0 && size > faults.shortReads) size = faults.shortReads;
  const ssize_t n = ::pread(static_cast<int>(info->fh), buffer, size, offset);
  return n < 0 ? -errno : static_cast<int>(n);
}

// The marker is made once the write is held, so that a signal sent after
// it is seen comes while the write waits.
int holdWrite() {
  if (!faults.holdMarker.empty()) {
    const int fd = ::open(faults.holdMarker.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd >= 0) ::close(fd);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < until) {
    if (fuse_interrupted()) return -EINTR;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return 0;
}

int fsWrite(const char*, const char* bytes, std::size_t size, off_t offset, fuse_file_info* info) {
  const int number = ++writes;
  static std::atomic<bool> held{false};
  if (offset == faults.holdWritesAt && !held.exchange(true)) {
    if (const int held = holdWrite(); held != 0) return held;
  }
  if (const auto failing = faults.failWrites.find(number); failing != faults.failWrites.end()) {
    return -failing->second;
  }
  const ssize_t n = ::pwrite(static_cast<int>(info->fh), bytes, size, offset);
  return n < 0 ? -errno : static_cast<int>(n);
}

int fsTruncate(const char* path, off_t size, fuse_file_info*) {
  return ::truncate(backingPath(path).c_str(), size) == 0 ? 0 : -errno;
}

// What a change that writes a new map beside the old one and renames it
// over it asks for: these pass straight through to the backing folder.
int fsCreate(const char* path, mode_t mode, fuse_file_info* info) {
  const int fd = ::open(backingPath(path).c_str(), info->flags | O_CREAT, mode);
  if (fd < 0) return -errno;
  info->fh = static_cast<std::uint64_t>(fd);
  info->direct_io = 1;
  return 0;
}

int fsUnlink(const char* path) {
  return ::unlink(backingPath(path).c_str()) == 0 ? 0 : -errno;
}

int fsRename(const char* from, const char* to, unsigned int flags) {
  if (flags != 0) return -EINVAL;
  return ::rename(backingPath(from).c_str(), backingPath(to).c_str()) == 0 ? 0 : -errno;
}

int fsChmod(const char* path, mode_t mode, fuse_file_info*) {
  return ::chmod(backingPath(path).c_str(), mode) == 0 ? 0 : -errno;
}

int fsChown(const char* path, uid_t uid, gid_t gid, fuse_file_info*) {
  return ::lchown(backingPath(path).c_str(), uid, gid) == 0 ? 0 : -errno;
}

int fsFsync(const char*, int, fuse_file_info* info) {
  return ::fsync(static_cast<int>(info->fh)) == 0 ? 0 : -errno;
}

int errnoNamed(const std::string& name) {
  if (name == "EIO") return EIO;
  if (name == "ENOSPC") return ENOSPC;
  if (name == "EROFS") return EROFS;
  if (name == "EINTR") return EINTR;
  if (name == "EDQUOT") return EDQUOT;
  if (name == "EFBIG") return EFBIG;
  std::fprintf(stderr, "pelmora_faultfs: unknown error %s\n", name.c_str());
  std::exit(2);
}

// "2:EIO,3:ENOSPC", for `option`
void parseFailures(const std::string& option, const std::string& list, std::map<int, int>& into) {
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    const std::string item = list.substr(start, end - start);
    const std::size_t colon = item.find(':');
    if (colon == std::string::npos) {
      std::fprintf(stderr, "pelmora_faultfs: bad %s item %s\n", option.c_str(), item.c_str());
      std::exit(2);
    }
    into[std::atoi(item.substr(0, colon).c_str())] = errnoNamed(item.substr(colon + 1));
    start = end + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s BACKING MOUNTPOINT [options]\n", argv[0]);
    return 2;
  }
  faults.backing = argv[1];
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if (option.rfind("--short-reads=", 0) == 0) {
      faults.shortReads = static_cast<std::size_t>(std::atoi(option.c_str() + 14));
    } else if (option.rfind("--fail-writes=", 0) == 0) {
      parseFailures("--fail-writes", option.substr(14), faults.failWrites);
    } else if (option.rfind("--fail-closes=", 0) == 0) {
      parseFailures("--fail-closes", option.substr(14), faults.failCloses);
    } else if (option == "--block-reads") {
      faults.blockReads = true;
    } else if (option.rfind("--hold-writes-at=", 0) == 0) {
      faults.holdWritesAt = std::atoll(option.c_str() + 17);
    } else if (option.rfind("--hold-marker=", 0) == 0) {
      faults.holdMarker = option.substr(14);
    } else {
      std::fprintf(stderr, "pelmora_faultfs: unknown option %s\n", option.c_str());
      return 2;
    }
  }

  fuse_operations operations{};
  operations.getattr = fsGetattr;
  operations.readdir = fsReaddir;
  operations.open = fsOpen;
  operations.flush = fsFlush;
  operations.release = fsRelease;
  operations.read = fsRead;
  operations.write = fsWrite;
  operations.truncate = fsTruncate;
  operations.create = fsCreate;
  operations.unlink = fsUnlink;
  operations.rename = fsRename;
  operations.chmod = fsChmod;
  operations.chown = fsChown;
  operations.fsync = fsFsync;

  // Foreground, so that the test that started it can end it; several
  // threads, so that an interrupt is taken in while a read waits.
  std::vector<char*> fuseArgs = {argv[0], const_cast<char*>("-f"), argv[2]};
  return fuse_main(static_cast<int>(fuseArgs.size()), fuseArgs.data(), &operations, nullptr);
}
