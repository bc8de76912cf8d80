// The terminal's file status flags (O_NONBLOCK among them) belong to its
// open file description, which the program shares with the shell that
// started it: a change the program makes there, even for a moment, is the
// shell's too when the program is killed in that moment. The test holds the
// same description as the program and looks at its flags between every two
// system calls of the program, killing it at the first change, as a kill at
// the worst moment would.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "e2e/unique_fd.hpp"
#include "e2e/vterm_screen.hpp"
#include "support/temp_folder.hpp"

namespace pelmora::e2e {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void runTracedOn(int terminal, const std::string& folder) {
  ::setsid();
  if (::ioctl(terminal, TIOCSCTTY, 0) != 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
  for (int fd = 0; fd <= 2; ++fd) ::dup2(terminal, fd);
  ::setenv("TERM", "xterm-256color", 1);
  ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
  ::raise(SIGSTOP);
  char* argv[] = {const_cast<char*>(PELMORA_PROGRAM), nullptr};
  ::execv(PELMORA_PROGRAM, argv);
  ::_exit(127);
}

// Plays the terminal: shows and answers what the program writes, stops it
// once its menu is drawn, and asks it to end once it has drawn the menu
// again after the stop. A stop's undo and the continue's redo are written
// from the program's signal handlers, which may not wait for the terminal.
struct TerminalPlayer {
  TerminalPlayer(int master, pid_t program) : master(master), program(program) {}

  void run() {
    VtermScreen screen(25, 80);
    std::size_t stoppedAt = std::string::npos;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    while (!done.load()) {
      if (Clock::now() > deadline) {
        ::kill(program, SIGKILL);
        return;
      }
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char bytes[4096];
      const ssize_t n = ::read(master, bytes, sizeof bytes);
      if (n <= 0) continue;
      output.append(bytes, static_cast<std::size_t>(n));
      screen.feed(std::string_view(bytes, static_cast<std::size_t>(n)));
      const std::string replies = screen.takeReplies();
      if (!replies.empty() && ::write(master, replies.data(), replies.size()) < 0) return;
      if (stoppedAt == std::string::npos &&
          output.find("What is your choice? ") != std::string::npos) {
        stoppedAt = output.size();
        ::kill(program, SIGTSTP);
      } else if (stoppedAt != std::string::npos && !drawnAgain.load() &&
                 output.find("Pelmora v1.0", stoppedAt) != std::string::npos) {
        drawnAgain.store(true);
        ::kill(program, SIGTERM);
      }
    }
  }

  int master;
  pid_t program;
  std::atomic<bool> done{false};
  std::atomic<bool> drawnAgain{false};
  std::string output;  // read once the player is done
};

TEST(SharedTerminal, ItsFileStatusFlagsAreNeverChanged) {
  testing::TempFolder folder;
  UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  ASSERT_GE(master.get(), 0);
  ASSERT_EQ(::grantpt(master.get()), 0);
  ASSERT_EQ(::unlockpt(master.get()), 0);
  const winsize size{25, 80, 0, 0};
  ASSERT_EQ(::ioctl(master.get(), TIOCSWINSZ, &size), 0);
  UniqueFd terminal(::open(::ptsname(master.get()), O_RDWR | O_NOCTTY));
  ASSERT_GE(terminal.get(), 0);
  const int flags = ::fcntl(terminal.get(), F_GETFL);

  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) runTracedOn(terminal.get(), folder.path().string());
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);  // the stop before exec
  if (::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
               PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC) != 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    GTEST_SKIP() << "this machine allows no tracing";
  }

  TerminalPlayer player(master.get(), pid);
  std::thread playing([&] { player.run(); });
  bool changed = false;
  int deliver = 0;
  for (;;) {
    ::ptrace(PTRACE_SYSCALL, pid, nullptr, deliver);
    deliver = 0;
    if (::waitpid(pid, &status, 0) != pid || WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (!WIFSTOPPED(status)) continue;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) continue;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      deliver = WSTOPSIG(status);
      continue;
    }
    if (!changed && ::fcntl(terminal.get(), F_GETFL) != flags) {
      changed = true;
      ::kill(pid, SIGKILL);
    }
  }
  player.done.store(true);
  playing.join();

  EXPECT_FALSE(changed) << "the program changed the flags while it ran";
  EXPECT_EQ(::fcntl(terminal.get(), F_GETFL), flags) << "and left them changed when killed";
  // Not a run that never came to write from a handler.
  EXPECT_TRUE(changed || player.drawnAgain.load()) << "status " << status << ": " << player.output;
}

}  // namespace
}  // namespace pelmora::e2e
