/*
 * Starts a program in a forked child with no controlling terminal, collects its two output streams
 * through pipes and returns them with the decoded exit status. The parent prepares strings,
 * descriptors and pipes before the fork, so the child makes only plain system calls before exec.
 * The parent then drains both pipes, kills the child if the deadline passes, and reaps it before
 * returning or reporting the timeout.
 */
#include "e2e/detached_run.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "e2e/program_for_nobody.hpp"
#include "e2e/unique_fd.hpp"

extern char** environ;

namespace pelmora::e2e {
namespace {

constexpr uid_t NobodyUser = 65534;
constexpr gid_t NobodyGroup = 65534;
constexpr auto RunLimit = std::chrono::seconds(20);

[[noreturn]] void throwErrno(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

Pipe makePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) < 0) throwErrno("pipe2");
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Between fork and exec only async-signal-safe calls; a failure exits 127.
[[noreturn]] void runChild(char* const* argv, const std::string& directory, int nullFd, int outFd,
                           int errFd, bool dropRoot) {
  // Ignored signals and the signal mask survive exec, so both are reset here; otherwise the
  // program would inherit the test runner's settings.
  for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (::setsid() < 0) ::_exit(127);
  // The copies made by dup2 lack close-on-exec, so 0, 1 and 2 stay open in the program while the
  // O_CLOEXEC originals close at exec.
  if (::dup2(nullFd, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0) ::_exit(127);
  // The user ID goes last: once it has changed, the process may no longer change its groups.
  if (dropRoot &&
      (::setgroups(0, nullptr) < 0 || ::setgid(NobodyGroup) < 0 || ::setuid(NobodyUser) < 0)) {
    ::_exit(127);
  }
  if (!directory.empty() && ::chdir(directory.c_str()) < 0) ::_exit(127);
  ::execve(argv[0], argv, environ);
  ::_exit(127);
}

// Reads both pipes to their ends, or until the deadline.
bool drain(int outFd, int errFd, DetachedRun& run) {
  const auto deadline = std::chrono::steady_clock::now() + RunLimit;
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* into[2] = {&run.out, &run.err};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    // Recomputed each round so that steady output can't extend the limit: 5 s in, poll waits at
    // most 15000 ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) throwErrno("poll");
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[4096];
      const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        into[i]->append(chunk, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // poll skips negative descriptors, and the loop ends once both are negative.
        fds[i].fd = -1;
      }
    }
  }
  return true;
}

}  // namespace

DetachedRun runDetached(const std::string& program, const DetachedOptions& options) {
  const bool dropRoot = options.unprivileged && ::geteuid() == 0;
  const ProgramForNobody started(program, dropRoot);
  std::vector<std::string> strings{started.path()};
  strings.insert(strings.end(), options.arguments.begin(), options.arguments.end());
  // These pointers refer into strings, which must not change until the child has called exec.
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  const std::string directory = options.workingDirectory.string();

  const std::string input = options.stdinFile.empty() ? "/dev/null" : options.stdinFile.string();
  UniqueFd null(::open(input.c_str(), O_RDONLY | O_CLOEXEC));
  if (!null) throwErrno(input);
  Pipe out = makePipe();
  Pipe err = makePipe();
  if (!options.stdoutFile.empty()) {
    // Without O_CREAT, the file must already exist.
    out.write.reset(::open(options.stdoutFile.c_str(), O_WRONLY | O_CLOEXEC));
    if (!out.write) throwErrno("cannot open " + options.stdoutFile.string());
  }
  if (options.stdoutReaderGone) out.read.reset();
  const pid_t pid = ::fork();
  if (pid < 0) throwErrno("fork");
  if (pid == 0)
    runChild(argv.data(), directory, null.get(), out.write.get(), err.write.get(), dropRoot);
  // While the parent holds a write end, the pipe never reports its end and drain would wait out
  // the whole limit.
  out.write.reset();
  err.write.reset();

  DetachedRun run;
  const bool ended = drain(out.read.get(), err.read.get(), run);
  if (!ended) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throwErrno("waitpid");
  }
  run.status = decodeWaitStatus(status);
  if (!ended) throw std::runtime_error(program + " still ran after 20 s and was killed");
  return run;
}

}  // namespace pelmora::e2e
