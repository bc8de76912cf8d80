/*
 * Runs a function as a foreground job on a pseudo-terminal, under a small job-control shell, while
 * the calling process plays the terminal on the master side. The constructor forks the shell,
 * which forks the job, waits on it and sends a record down one pipe at each stop and at the exit;
 * after a stop it blocks until a command byte arrives on the other pipe. The waiting methods all
 * run through pumpOnce, which moves terminal output and reports into the object's state, so
 * nothing is noticed between calls.
 */
#include "platform/shell_job.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <stdexcept>

#include "support/pty_flow_control.hpp"

namespace pelmora::testing {

namespace {

using Clock = std::chrono::steady_clock;

// What the shell tells the test, one record at a time.
struct Report {
  char kind = 0;  // 'S' stopped, 'X' exited
  // The stop signal for 'S'. For 'X' the exit code, or the negated signal number if a signal ended
  // the job.
  int status = 0;
  termios modes{};
  // Counted rather than terminated, since typed input may hold zero bytes.
  int leftOverLength = 0;
  char leftOver[64]{};
};

// A write may take only part of the data, so this goes on from where it stopped. An error ends it
// silently.
void writeRecord(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

// The shell ignores the job-control signals, and a fork passes that on. Without this reset Ctrl-Z
// could not stop the job.
void resetSignals() {
  for (int s = 1; s < NSIG; ++s) ::signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Everything but the standard streams and the descriptors named.
void closeOthers(std::initializer_list<int> keep) {
  for (int fd = 3; fd < 1024; ++fd) {
    if (std::find(keep.begin(), keep.end(), fd) == keep.end()) ::close(fd);
  }
}

// Blocks until the shell has made the job's group the foreground one, so the job never touches the
// terminal from the background. Standard error stays the one inherited from the test.
[[noreturn]] void runJob(int slave, int go, const std::function<void()>& job) {
  char byte;
  while (::read(go, &byte, 1) < 0 && errno == EINTR) {
  }
  resetSignals();
  // The test's terminal model draws as an xterm does, whatever terminal,
  // if any, the tests were started from.
  ::setenv("TERM", "xterm-256color", 1);
  ::dup2(slave, STDIN_FILENO);
  ::dup2(slave, STDOUT_FILENO);
  // This also closes the original slave and the go pipe; the job keeps the terminal through its
  // standard streams.
  closeOthers({});
  job();
  ::_exit(0);
}

// Bytes on their way from the terminal take a moment to arrive.
std::string leftOverInput(int slave) {
  ::usleep(100'000);
  ::fcntl(slave, F_SETFL, ::fcntl(slave, F_GETFL) | O_NONBLOCK);
  termios t{};
  ::tcgetattr(slave, &t);
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON);  // what is there, even without a line end
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::tcsetattr(slave, TCSANOW, &t);
  // As large as Report::leftOver, so the copy into the record cannot overrun.
  char bytes[64];
  const ssize_t n = ::read(slave, bytes, sizeof bytes);
  return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
}

[[noreturn]] void runShell(int slave, int reports, int commands, const std::function<void()>& job) {
  ::setsid();
  ::ioctl(slave, TIOCSCTTY, 0);
  // A shell takes the terminal back and forth, and outlives a hang-up long
  // enough to report how its job ended.
  for (int s : {SIGTTOU, SIGTTIN, SIGTSTP, SIGHUP, SIGINT, SIGQUIT}) ::signal(s, SIG_IGN);
  termios shellModes{};
  ::tcgetattr(slave, &shellModes);
  int go[2];
  if (::pipe(go) < 0) ::_exit(120);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    ::close(go[1]);
    runJob(slave, go[0], job);
  }
  ::setpgid(pid, pid);
  ::tcsetpgrp(slave, pid);
  // Only now may the job start: its group exists and owns the terminal.
  writeRecord(go[1], "g", 1);
  // The bare pid goes ahead of every Report; the constructor reads it before anything else.
  writeRecord(reports, &pid, sizeof pid);
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      ::_exit(121);
    }
    // The modes are taken as the job left them, before the shell puts its own back.
    Report r;
    ::tcgetattr(slave, &r.modes);
    if (WIFSTOPPED(status)) {
      r.kind = 'S';
      r.status = WSTOPSIG(status);
      writeRecord(reports, &r, sizeof r);
      ::tcsetpgrp(slave, ::getpgrp());
      ::tcsetattr(slave, TCSADRAIN, &shellModes);
      char command;
      if (::read(commands, &command, 1) != 1) ::_exit(122);
      // The terminal is handed over before SIGCONT, so the job already owns it when it wakes.
      if (command == 'f') ::tcsetpgrp(slave, pid);  // else it goes on in the background
      ::kill(-pid, SIGCONT);
      continue;
    }
    r.kind = 'X';
    // Exit code 3 is sent as 3, death by SIGKILL as -9; readReport splits them by sign.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    ::tcsetpgrp(slave, ::getpgrp());  // the shell reads next
    const std::string rest = leftOverInput(slave);
    r.leftOverLength = static_cast<int>(rest.size());
    std::memcpy(r.leftOver, rest.data(), rest.size());
    writeRecord(reports, &r, sizeof r);
    ::_exit(0);
  }
}

}  // namespace

// Compares the flags and control characters; line speeds are left out.
bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

ShellJob::ShellJob(std::function<void()> job, TerminalModel& terminal, int rows, int columns)
    : terminal_(terminal) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  int slave = -1;
  if (::openpty(&master_, &slave, nullptr, nullptr, &size) < 0) {
    throw std::runtime_error("openpty failed");
  }
  ::tcgetattr(slave, &found_);
  int reportPipe[2];
  int commandPipe[2];
  if (::pipe(reportPipe) < 0 || ::pipe(commandPipe) < 0) throw std::runtime_error("pipe failed");
  shell_ = ::fork();
  if (shell_ < 0) throw std::runtime_error("fork failed");
  if (shell_ == 0) {
    // The shell must not keep a copy of the master, or closing it in the test would not hang up
    // the terminal.
    closeOthers({slave, reportPipe[1], commandPipe[0]});
    runShell(slave, reportPipe[1], commandPipe[0], job);
  }
  ::close(slave);
  ::close(reportPipe[1]);
  ::close(commandPipe[0]);
  reports_ = reportPipe[0];
  commands_ = commandPipe[1];
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Blocks until the shell has started the job, so job_ is known once the constructor returns.
  if (::read(reports_, &job_, sizeof job_) != sizeof job_) throw std::runtime_error("no job");
}

ShellJob::~ShellJob() {
  // The negative pid reaches the job's whole group, and SIGKILL ends even a stopped job. After a
  // reported exit the number may belong to another process, so it is left alone.
  if (job_ > 0 && !exit_) ::kill(-job_, SIGKILL);
  if (shell_ > 0) {
    ::kill(shell_, SIGKILL);
    ::waitpid(shell_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
  ::close(reports_);
  ::close(commands_);
}

void ShellJob::holdOutput(bool held) {
  holdPtyOutput(master_, held);
}

void ShellJob::type(std::string_view bytes) {
  if (master_ >= 0) writeRecord(master_, bytes.data(), bytes.size());
}

void ShellJob::signal(int signal) {
  ::kill(job_, signal);
}

void ShellJob::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &size);
  terminal_.resize();
}

void ShellJob::closeTerminal() {
  ::close(master_);
  // poll skips a negative descriptor, so reports still arrive after the hang-up, while type does
  // nothing.
  master_ = -1;
}

// Waits at most the given time for one round of events. False means that nothing was ready or that
// poll failed.
bool ShellJob::pumpOnce(Millis wait) {
  pollfd fds[2] = {{master_, POLLIN, 0}, {reports_, POLLIN, 0}};
  const int ready = ::poll(fds, 2, static_cast<int>(wait.count()));
  if (ready <= 0) return false;
  if (master_ >= 0 && (fds[0].revents & POLLIN)) readTerminal();
  if (fds[1].revents & (POLLIN | POLLHUP)) readReport();
  return true;
}

void ShellJob::readTerminal() {
  char bytes[4096];
  const ssize_t n = ::read(master_, bytes, sizeof bytes);
  if (n <= 0) return;
  const std::string_view chunk(bytes, static_cast<std::size_t>(n));
  output_ += chunk;
  terminal_.feed(chunk);
  // Replies to the terminal queries in this chunk go back as if typed, so a job waiting for one
  // gets it while the test pumps.
  type(terminal_.takeAnswers());
}

void ShellJob::readReport() {
  char bytes[sizeof(Report)];
  const ssize_t n = ::read(reports_, bytes, sizeof bytes);
  if (n <= 0) return;
  reportBytes_.append(bytes, static_cast<std::size_t>(n));
  // A read may end inside a record or span several; an incomplete tail stays in reportBytes_ for
  // the next call.
  while (reportBytes_.size() >= sizeof(Report)) {
    Report r;
    std::memcpy(&r, reportBytes_.data(), sizeof r);
    reportBytes_.erase(0, sizeof r);
    if (r.kind == 'S') {
      atStop_ = r.modes;
      ++stops_;
    } else {
      atExit_ = r.modes;
      leftOver_.assign(r.leftOver, static_cast<std::size_t>(r.leftOverLength));
      // A status of 3 becomes {3, 0}, and -9 becomes {-1, 9}.
      exit_ = Exit{r.status >= 0 ? r.status : -1, r.status < 0 ? -r.status : 0};
    }
  }
}

void ShellJob::pumpFor(Millis duration) {
  const auto deadline = Clock::now() + duration;
  while (Clock::now() < deadline) pumpOnce(Millis(5));
}

// The condition is tested before the clock, so one that already holds succeeds even with a zero
// timeout.
bool ShellJob::waitFor(const std::function<bool()>& condition, Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() >= deadline) return false;
    pumpOnce(Millis(5));
  }
  return true;
}

// output_ keeps everything since the start; a from equal to its earlier size skips older matches.
bool ShellJob::waitForOutput(std::string_view text, std::size_t from, Millis timeout) {
  return waitFor([&] { return output_.find(text, from) != std::string::npos; }, timeout);
}

bool ShellJob::waitStopped(Millis timeout) {
  if (!waitFor([&] { return stops_ > stopsSeen_; }, timeout)) return false;
  // Each success uses up one stop, so a stop that arrived during another wait still counts: with
  // two reported and one seen, the next call returns at once.
  ++stopsSeen_;
  return true;
}

void ShellJob::continueJob() {
  // The shell reads one command per stop. A byte sent without a stop would wait in the pipe and
  // answer the next one.
  writeRecord(commands_, "f", 1);
}

void ShellJob::continueInBackground() {
  writeRecord(commands_, "b", 1);
}

std::optional<ShellJob::Exit> ShellJob::waitExit(Millis timeout) {
  waitFor([&] { return exit_.has_value(); }, timeout);
  // What the job wrote just before it ended is still to be read.
  if (exit_ && master_ >= 0) pumpFor(Millis(20));
  // Empty if the job had not ended within the timeout.
  return exit_;
}

}  // namespace pelmora::testing
