#include "platform/linux/replacement_file.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace pelmora {

namespace {

// A descriptor closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, for a caller that must know whether the close went well.
  int close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 || errno == EINTR ? 0 : errno;
  }
  void adopt(int fd) {
    reset();
    fd_ = fd;
  }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The new file's name, removed when it goes unless it took the old name.
class NewName {
 public:
  NewName(int folder, std::string name) : folder_(folder), name_(std::move(name)) {}
  ~NewName() {
    if (!placed_) ::unlinkat(folder_, name_.c_str(), 0);
  }
  NewName(const NewName&) = delete;
  NewName& operator=(const NewName&) = delete;
  const char* c_str() const { return name_.c_str(); }
  void placed() { placed_ = true; }

 private:
  int folder_;
  std::string name_;
  bool placed_ = false;
};

// A short fixed-length name, so that it fits whatever the map's own name's
// length; hidden, so that a listing of the folder made meanwhile does not
// show it as a map.
std::string hiddenName() {
  std::array<std::uint8_t, 8> random{};
  if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
    // Without the system's randomness the name only has to be unused,
    // which the exclusive create makes sure of.
    const auto seed =
        static_cast<std::uint64_t>(::getpid()) ^ reinterpret_cast<std::uintptr_t>(&random);
    for (std::size_t i = 0; i < random.size(); ++i)
      random[i] = static_cast<std::uint8_t>(seed >> (8 * i));
  }
  std::string name = ".pelmora-";
  for (const std::uint8_t byte : random) {
    static constexpr char Hex[] = "0123456789abcdef";
    name += Hex[byte >> 4];
    name += Hex[byte & 15];
  }
  return name + ".new";
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `name` in `folder` is the file `st` tells of.
bool stillNames(int folder, const std::string& name, const struct stat& st) {
  struct stat now {};
  return ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, st);
}

// The new file gets the old one's owner first, since a change of owner
// clears the set-user and set-group bits, then its mode. Only root may
// give a file away: for anybody else the new file stays theirs, which is
// the most the system allows.
int copyOwnerAndMode(int fd, const struct stat& st) {
  if (::fchown(fd, st.st_uid, st.st_gid) != 0 && errno != EPERM) return errno;
  return ::fchmod(fd, st.st_mode & 07777) == 0 ? 0 : errno;
}

constexpr int CreateAttempts = 16;

}  // namespace

Replacement replaceFile(const std::string& path, int original,
                        const std::function<int(int)>& fill) {
  std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path.c_str(), nullptr), std::free);
  if (!resolved) return Replacement{errno};
  const std::string real = resolved.get();
  const auto slash = real.find_last_of('/');
  const std::string folderPath = slash == 0 ? "/" : real.substr(0, slash);
  const std::string name = real.substr(slash + 1);

  struct stat st {};
  if (::fstat(original, &st) != 0) return Replacement{errno};
  const Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return Replacement{errno};
  if (!stillNames(folder.get(), name, st)) return Replacement{0, true};

  std::unique_ptr<NewName> made;
  Descriptor fd;
  for (int attempt = 0; attempt < CreateAttempts && fd.get() < 0; ++attempt) {
    made = std::make_unique<NewName>(folder.get(), hiddenName());
    const int opened = ::openat(folder.get(), made->c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (opened >= 0) {
      fd.adopt(opened);
      break;
    }
    const int error = errno;
    made->placed();  // nothing was made under that name
    if (error != EEXIST) return Replacement{error};
  }
  if (fd.get() < 0) return Replacement{EEXIST};

  if (const int error = copyOwnerAndMode(fd.get(), st)) return Replacement{error};
  if (const int error = fill(fd.get())) return Replacement{error};
  if (::fsync(fd.get()) != 0) return Replacement{errno};
  if (const int error = fd.close()) return Replacement{error};
  // Held or not, the name may have been given to another file by a program
  // that takes no hold: that file is not put aside unseen.
  if (!stillNames(folder.get(), name, st)) return Replacement{0, true};
  if (::renameat(folder.get(), made->c_str(), folder.get(), name.c_str()) != 0) {
    return Replacement{errno};
  }
  made->placed();
  // The rename is made; a folder that cannot be flushed (some file systems
  // refuse it) keeps it all the same.
  ::fsync(folder.get());
  return Replacement{};
}

}  // namespace pelmora
