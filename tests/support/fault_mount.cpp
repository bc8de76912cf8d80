/*
 * Runs a separate FUSE program as a child process that mounts a file system with chosen faults
 * over a folder, and takes it down again. The constructor starts the child and polls until the
 * mount appears, the child exits or 10 s pass; a failure to fork or mount is kept as text in
 * failure_ rather than thrown. The destructor and the timeout both go through stop(), which uses
 * mounted_ and pid_ to tell what is left to undo.
 */
#include "support/fault_mount.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "support/temp_folder.hpp"

namespace pelmora::testing {

namespace {

using namespace std::chrono_literals;

constexpr const char* FaultFsProgram = PELMORA_FAULTFS;

bool isMountPoint(const std::filesystem::path& path) {
  struct stat self {
  }, parent{};
  // A mounted folder lies on another device than its parent. A failed stat counts as not mounted.
  return ::stat(path.c_str(), &self) == 0 && ::stat(path.parent_path().c_str(), &parent) == 0 &&
         self.st_dev != parent.st_dev;
}

// True also means that the child has been reaped, so its pid must not be signalled or waited for
// again.
bool exitedWithin(pid_t pid, std::chrono::milliseconds time) {
  const auto deadline = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < deadline) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

}  // namespace

std::optional<std::string> fuseMissing() {
  if (std::strlen(FaultFsProgram) == 0) {
    return "the tests were built without libfuse3 (install libfuse3-dev and fuse3)";
  }
  // Opened rather than looked up, since the device may exist and still be refused to this user.
  const int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fd < 0) return std::string("/dev/fuse cannot be opened here: ") + std::strerror(errno);
  ::close(fd);
  return std::nullopt;
}

FaultMount::FaultMount(const std::filesystem::path& backing,
                       const std::filesystem::path& mountPoint,
                       const std::vector<std::string>& faults)
    : mountPoint_(mountPoint) {
  std::filesystem::create_directories(backing);
  std::filesystem::create_directories(mountPoint);
  // Beside the mount point, not in it, so the mount does not hide the log and it can be read for
  // failure messages.
  const std::string log = (mountPoint.parent_path() / "faultfs.log").string();
  std::vector<std::string> words = {FaultFsProgram, backing.string(), mountPoint.string()};
  words.insert(words.end(), faults.begin(), faults.end());
  // These pointers lead into the strings of words, which must stay unchanged until execv.
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ == 0) {
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      ::dup2(out, STDOUT_FILENO);
      ::dup2(out, STDERR_FILENO);
    }
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid_ < 0) {
    failure_ = std::string("fork: ") + std::strerror(errno);
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (isMountPoint(mountPoint)) {
      mounted_ = true;
      return;
    }
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      // The child is already reaped; forgetting its pid keeps stop() from signalling a process
      // that has since been given the same number.
      pid_ = -1;
      failure_ = "the fault file system could not be mounted: " + readFile(log);
      return;
    }
    std::this_thread::sleep_for(5ms);
  }
  // The log is read before stop(), which also detaches a mount that came up after the last look.
  failure_ = "the fault file system did not come up within 10 s: " + readFile(log);
  stop();
}

FaultMount::~FaultMount() {
  stop();
}

// Detached first, so that a program still holding a file on it cannot keep
// it mounted; then the file system itself is ended.
void FaultMount::stop() {
  if (mounted_ || isMountPoint(mountPoint_)) {
    // Unmounting directly needs privileges that an ordinary user lacks; fusermount3 is the helper
    // that lets users detach their own FUSE mounts.
    if (::umount2(mountPoint_.c_str(), MNT_DETACH) != 0) {
      const pid_t helper = ::fork();
      if (helper == 0) {
        ::execlp("fusermount3", "fusermount3", "-u", "-z", mountPoint_.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
      }
      if (helper > 0) ::waitpid(helper, nullptr, 0);
    }
    mounted_ = false;
  }
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // SIGTERM gives the child 3 s to end by itself. After SIGKILL the wait can block, as the child
    // must end, and it leaves no zombie.
    if (!exitedWithin(pid_, 3s)) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
}

}  // namespace pelmora::testing
