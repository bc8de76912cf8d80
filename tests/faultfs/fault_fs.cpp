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
//   --self-child=/DIR/NAME
//                     the folder DIR shows an entry NAME that is DIR itself,
//                     with DIR's own inode: a folder that is its own child,
//                     as a bind mount of a folder inside itself shows
//   --swap-when-listed=/DIR/NAME:TARGET
//                     the first time DIR is listed, once its entries are
//                     told, its folder NAME is moved out of the mount and a
//                     symbolic link to TARGET takes its place, as someone
//                     racing a walk of the tree would do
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
  std::string selfChild;   // "/DIR/NAME", or nothing
  std::string swapFolder;  // "/DIR/NAME", or nothing
  std::string swapTarget;
};

Faults faults;
std::atomic<int> writes{0};
std::atomic<int> closes{0};

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A path below the folder that is its own child is that path with the child
// taken out, as many times as it runs through it.
std::string backingPath(const char* path) {
  std::string inside = path;
  const std::string& loop = faults.selfChild;
  while (!loop.empty() && inside.rfind(loop, 0) == 0 &&
         (inside.size() == loop.size() || inside[loop.size()] == '/')) {
    const std::string parent = parentOf(loop);
    inside = (parent == "/" ? "" : parent) + inside.substr(loop.size());
    if (inside.empty()) inside = "/";
  }
  return faults.backing + inside;
}

bool fillEntry(void* buffer, fuse_fill_dir_t fill, const std::string& folder, const char* name) {
  struct stat st {};
  const bool known = ::lstat((folder + "/" + name).c_str(), &st) == 0;
  return fill(buffer, name, known ? &st : nullptr, 0, static_cast<fuse_fill_dir_flags>(0)) == 0;
}

// Once: the folder is moved beside the backing folder, out of the mount.
void swapForALink() {
  static std::atomic<bool> swapped{false};
  if (swapped.exchange(true)) return;
  const std::string folder = faults.backing + faults.swapFolder;
  if (::rename(folder.c_str(), (faults.backing + ".swapped").c_str()) != 0 ||
      ::symlink(faults.swapTarget.c_str(), folder.c_str()) != 0) {
    std::fprintf(stderr, "pelmora_faultfs: cannot swap %s: %s\n", folder.c_str(),
                 std::strerror(errno));
  }
}

int fsGetattr(const char* path, struct stat* st, fuse_file_info*) {
  return ::lstat(backingPath(path).c_str(), st) == 0 ? 0 : -errno;
}

int fsReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
              fuse_readdir_flags) {
  const std::string folder = backingPath(path);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return -errno;
  while (const dirent* entry = ::readdir(dir)) fillEntry(buffer, fill, folder, entry->d_name);
  ::closedir(dir);
  const std::string& loop = faults.selfChild;
  if (!loop.empty() && backingPath(parentOf(loop).c_str()) == folder) {
    struct stat st {};
    ::lstat(folder.c_str(), &st);
    fill(buffer, loop.substr(loop.find_last_of('/') + 1).c_str(), &st, 0,
         static_cast<fuse_fill_dir_flags>(0));
  }
  if (!faults.swapFolder.empty() && backingPath(parentOf(faults.swapFolder).c_str()) == folder) {
    swapForALink();
  }
  return 0;
}

int fsReadlink(const char* path, char* buffer, std::size_t size) {
  const ssize_t n = ::readlink(backingPath(path).c_str(), buffer, size - 1);
  if (n < 0) return -errno;
  buffer[n] = '\0';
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

// A folder's own inode shows through its second name; and what is swapped
// is seen at once, not a second later when the kernel's copy of it runs out.
void* fsInit(fuse_conn_info*, fuse_config* config) {
  if (!faults.selfChild.empty() || !faults.swapFolder.empty()) {
    config->use_ino = 1;
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
  }
  return nullptr;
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
    } else if (option.rfind("--self-child=", 0) == 0) {
      faults.selfChild = option.substr(13);
    } else if (option.rfind("--swap-when-listed=", 0) == 0) {
      const std::string swap = option.substr(19);
      faults.swapFolder = swap.substr(0, swap.find(':'));
      faults.swapTarget =
          swap.find(':') == std::string::npos ? "" : swap.substr(swap.find(':') + 1);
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
  operations.readlink = fsReadlink;
  operations.init = fsInit;

  // Foreground, so that the test that started it can end it; several
  // threads, so that an interrupt is taken in while a read waits.
  std::vector<char*> fuseArgs = {argv[0], const_cast<char*>("-f"), argv[2]};

  return fuse_main(static_cast<int>(fuseArgs.size()), fuseArgs.data(), &operations, nullptr);
}
