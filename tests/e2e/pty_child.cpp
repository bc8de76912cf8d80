#include "e2e/pty_child.hpp"

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/program_for_nobody.hpp"

extern char** environ;

namespace pelmora::e2e {
namespace {

// Everything the child needs, prepared before fork: between fork and exec
// the child may only make async-signal-safe calls.
struct ChildPlan {
  std::vector<std::string> argvStrings;
  std::vector<std::string> envStrings;
  std::vector<char*> argv;
  std::vector<char*> envp;
  std::string directory;
  int slave = -1;
  int stdinFd = -1;   // -1: keep the terminal
  int stdoutFd = -1;  // -1: keep the terminal
  int errorPipe = -1;
  bool dropRoot = false;
};

// What the child reports through the error pipe when it cannot run.
struct ChildFailure {
  int step = 0;  // index into ChildSteps
  int error = 0;
};

constexpr const char* ChildSteps[] = {"login_tty", "dup2", "chdir", "execve", "setuid"};

// The user and group ids of nobody and nogroup on Debian.
constexpr uid_t NobodyUser = 65534;
constexpr gid_t NobodyGroup = 65534;

[[noreturn]] void throwErrno(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

std::string variableName(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

bool isGiven(const std::string& name, const PtyOptions& options) {
  for (const auto& [key, value] : options.environment) {
    if (key == name) return true;
  }
  return false;
}

bool isReplaced(const std::string& name, const PtyOptions& options) {
  // LINES and COLUMNS describe the terminal the tests run in, not this one.
  if (name == "TERM" || name == "LINES" || name == "COLUMNS") return true;
  return isGiven(name, options);
}

std::vector<std::string> childEnvironment(const PtyOptions& options) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    if (!isReplaced(variableName(text), options)) entries.push_back(std::move(text));
  }
  // The terminal the screen model stands for, unless the test names another.
  if (!isGiven("TERM", options)) entries.push_back("TERM=xterm-256color");
  for (const auto& [key, value] : options.environment) entries.push_back(key + "=" + value);
  return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

UniqueFd openOrThrow(const std::filesystem::path& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) throwErrno("cannot open " + path.string());
  return UniqueFd(fd);
}

void makeNonBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) throwErrno("fcntl");
}

void makeCloseOnExec(int fd) {
  if (::fcntl(fd, F_SETFD, FD_CLOEXEC) < 0) throwErrno("fcntl");
}

[[noreturn]] void failInChild(const ChildPlan& plan, int step) {
  ChildFailure failure{.step = step, .error = errno};
  [[maybe_unused]] ssize_t ignored = ::write(plan.errorPipe, &failure, sizeof failure);
  ::_exit(127);
}

// Ignored signals and the signal mask survive execve; the program under test
// must start as it would from a shell.
void resetSignals() {
  for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void runChild(const ChildPlan& plan) {
  resetSignals();
  if (::login_tty(plan.slave) < 0) failInChild(plan, 0);
  if (plan.stdinFd >= 0 && ::dup2(plan.stdinFd, STDIN_FILENO) < 0) failInChild(plan, 1);
  if (plan.stdoutFd >= 0 && ::dup2(plan.stdoutFd, STDOUT_FILENO) < 0) failInChild(plan, 1);
  if (plan.dropRoot &&
      (::setgroups(0, nullptr) < 0 || ::setgid(NobodyGroup) < 0 || ::setuid(NobodyUser) < 0)) {
    failInChild(plan, 4);
  }
  if (!plan.directory.empty() && ::chdir(plan.directory.c_str()) < 0) failInChild(plan, 2);
  ::execve(plan.argv[0], plan.argv.data(), plan.envp.data());
  failInChild(plan, 3);
}

// The error pipe closes on a successful exec; anything read from it is the
// reason the child could not start.
void awaitExec(pid_t pid, UniqueFd errorPipe, const std::string& program) {
  ChildFailure failure;
  ssize_t got;
  do {
    got = ::read(errorPipe.get(), &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  if (got != static_cast<ssize_t>(sizeof failure)) return;
  ::waitpid(pid, nullptr, 0);
  throw std::runtime_error("cannot start " + program + ": " + ChildSteps[failure.step] + ": " +
                           std::strerror(failure.error));
}

ChildPlan planFor(const PtyOptions& options) {
  ChildPlan plan;
  plan.argvStrings.push_back(options.program);
  plan.argvStrings.insert(plan.argvStrings.end(), options.arguments.begin(),
                          options.arguments.end());
  plan.envStrings = childEnvironment(options);
  plan.directory = options.workingDirectory.string();
  plan.dropRoot = options.unprivileged && ::geteuid() == 0;
  return plan;
}

// The child's ends of its redirected streams; the parent drops them after fork.
struct Redirections {
  UniqueFd stdinEnd;
  UniqueFd stdoutEnd;
};

// Files are opened here rather than in the child so that a wrong path fails
// the test with its own message.
Redirections openRedirections(const PtyOptions& options, PtyChild& child) {
  Redirections ends;
  if (options.stdinSource == StdinSource::File) {
    ends.stdinEnd = openOrThrow(options.stdinFile, O_RDONLY);
  } else if (options.stdinSource == StdinSource::Pipe) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) < 0) throwErrno("pipe2");
    ends.stdinEnd.reset(pipeEnds[0]);
    child.stdinPipe.reset(pipeEnds[1]);
    makeNonBlocking(child.stdinPipe.get());
  }
  if (!options.stdoutFile.empty()) {
    ends.stdoutEnd = openOrThrow(options.stdoutFile, O_WRONLY | O_CREAT | O_TRUNC);
  }
  return ends;
}

// Returns the slave end. The settings are read before fork, so they are the
// terminal's own and not what the program made of them.
UniqueFd openTerminal(const PtyOptions& options, PtyChild& child) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  int masterFd;
  int slaveFd;
  if (::openpty(&masterFd, &slaveFd, nullptr, nullptr, &size) < 0) throwErrno("openpty");
  child.master.reset(masterFd);
  UniqueFd slave(slaveFd);
  makeCloseOnExec(masterFd);
  makeCloseOnExec(slaveFd);
  if (::tcgetattr(slaveFd, &child.initialTermios) < 0) throwErrno("tcgetattr");
  return slave;
}

}  // namespace

PtyChild spawnOnPty(const PtyOptions& options) {
  ChildPlan plan = planFor(options);
  const ProgramForNobody program(options.program, plan.dropRoot);
  plan.argvStrings[0] = program.path();
  // Taken only now: the strings must not move after their addresses are.
  plan.argv = pointersTo(plan.argvStrings);
  plan.envp = pointersTo(plan.envStrings);
  PtyChild child;
  Redirections redirections = openRedirections(options, child);
  UniqueFd slave = openTerminal(options, child);
  int errorEnds[2];
  if (::pipe2(errorEnds, O_CLOEXEC) < 0) throwErrno("pipe2");
  UniqueFd errorRead(errorEnds[0]);
  UniqueFd errorWrite(errorEnds[1]);
  plan.slave = slave.get();
  plan.stdinFd = redirections.stdinEnd.get();
  plan.stdoutFd = redirections.stdoutEnd.get();
  plan.errorPipe = errorWrite.get();

  child.pid = ::fork();
  if (child.pid < 0) throwErrno("fork");
  if (child.pid == 0) runChild(plan);

  // The parent keeps no end of the terminal but the master: once the child
  // and its descendants close theirs, reading the master reports the hang-up.
  errorWrite.reset();
  slave.reset();
  awaitExec(child.pid, std::move(errorRead), options.program);
  makeNonBlocking(child.master.get());
  return child;
}

}  // namespace pelmora::e2e
