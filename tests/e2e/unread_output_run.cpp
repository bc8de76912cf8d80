/*
 * Starts a program whose standard output is a pipe that is held open but not read, and watches it
 * from outside. The constructor forks and keeps the read end; waitUntilBlocked then polls the
 * process state and waitExit polls for its end. The stored status also tells the destructor
 * whether there is still a child to kill and reap.
 */
#include "e2e/unread_output_run.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "e2e/process_state.hpp"

extern char** environ;

namespace pelmora::e2e {
namespace {

[[noreturn]] void throwErrno(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Between fork and exec only async-signal-safe calls; a failure exits 127.
[[noreturn]] void runChild(const char* program, const char* directory, int in, int out, int err) {
  // An ignored signal stays ignored across exec, so dispositions inherited from the test are set
  // back, and the blocked mask after them.
  for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (::setsid() < 0) ::_exit(127);
  // The copies made by dup2 lack the close-on-exec flag, so they survive the exec while the
  // originals close.
  if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
  if (::chdir(directory) < 0) ::_exit(127);
  char* const argv[] = {const_cast<char*>(program), nullptr};
  ::execve(program, argv, environ);
  ::_exit(127);
}

// The condition is tested before the clock, so even a timeout of zero gives it one try.
template <typename Condition>
bool eventually(std::chrono::milliseconds timeout, Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace

UnreadOutputRun::UnreadOutputRun(const std::string& program, const std::filesystem::path& stdinFile,
                                 const std::filesystem::path& workingDirectory) {
  UniqueFd in(::open(stdinFile.c_str(), O_RDONLY | O_CLOEXEC));
  UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (!in || !null) throwErrno("open");
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) < 0) throwErrno("pipe2");
  // If the read end were closed, a write would fail with a broken pipe instead of waiting.
  unread_.reset(ends[0]);
  UniqueFd out(ends[1]);
  // Made before the fork, because allocating memory in the child would not be async-signal-safe.
  const std::string directory = workingDirectory.string();
  pid_ = ::fork();
  if (pid_ < 0) throwErrno("fork");
  if (pid_ == 0) runChild(program.c_str(), directory.c_str(), in.get(), out.get(), null.get());
}

UnreadOutputRun::~UnreadOutputRun() {
  // Once the child is reaped its pid may belong to another process, so it must not be signalled.
  if (status_ || pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

bool UnreadOutputRun::waitUntilBlocked(std::chrono::milliseconds timeout) {
  // Asleep in write, twice in a row some time apart: not a write that was
  // just passing.
  return eventually(timeout, [&] {
    if (!waitingInWrite(pid_)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return waitingInWrite(pid_);
  });
}

std::optional<ExitStatus> UnreadOutputRun::waitExit(std::chrono::milliseconds timeout) {
  eventually(timeout, [&] {
    int status = 0;
    // A status already stored ends the wait without another waitpid, so waitExit can be called
    // again after the end.
    if (status_ || ::waitpid(pid_, &status, WNOHANG) != pid_) return status_.has_value();
    status_ = decodeWaitStatus(status);
    return true;
  });
  return status_;
}

}  // namespace pelmora::e2e
