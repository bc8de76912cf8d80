/*
 * Runs a program under ptrace and counts the system calls it enters after its exec. The child
 * redirects its descriptors, asks to be traced and stops itself; the parent waits for that stop,
 * sets its options and then resumes the child from one stop to the next until it ends. Where the
 * options are refused, the child is killed and the result comes back with traced still false.
 */
#include "e2e/system_call_count.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace pelmora::e2e {

namespace {

[[noreturn]] void runTraced(const std::string& program, const std::filesystem::path& folder,
                            const std::filesystem::path& input,
                            const std::filesystem::path& output) {
  ::setsid();
  // Both files are opened before the chdir, so relative paths resolve against the caller's folder.
  const int in = ::open(input.c_str(), O_RDONLY);
  const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(out, 2);
  ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
  ::raise(SIGSTOP);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  ::execv(program.c_str(), argv);
  ::_exit(127);
}

}  // namespace

SystemCalls countSystemCalls(const std::string& program, const std::filesystem::path& folder,
                             const std::filesystem::path& input,
                             const std::filesystem::path& output) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) runTraced(program, folder, input, output);
  int status = 0;
  ::waitpid(pid, &status, 0);  // the stop before exec
  SystemCalls calls;
  // TRACESYSGOOD adds 0x80 to the signal of a system call stop, which tells it from a real
  // SIGTRAP. EXITKILL ends the child if the tracer goes away first.
  if (::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
               PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC) != 0) {
    ::kill(pid, SIGKILL);  // this machine allows no tracing
    ::waitpid(pid, &status, 0);
    return calls;
  }
  calls.traced = true;
  bool execed = false;
  // The signal to hand over at the next resume, 0 for none; without it the program would not
  // receive its own signals.
  int deliver = 0;
  for (;;) {
    ::ptrace(PTRACE_SYSCALL, pid, nullptr, deliver);
    deliver = 0;
    if (::waitpid(pid, &status, 0) != pid) throw std::runtime_error("lost the traced program");
    if (WIFEXITED(status)) {
      calls.exitStatus = WEXITSTATUS(status);
      return calls;
    }
    // A program killed by a signal leaves exitStatus at -1.
    if (WIFSIGNALED(status)) return calls;
    if (!WIFSTOPPED(status)) continue;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) {
      execed = true;  // only the program's own calls count, not the test's
      continue;
    }
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      deliver = WSTOPSIG(status);  // a signal of the program's own
      continue;
    }
    __ptrace_syscall_info info{};
    ::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info);
    // A call stops once on entry and once on return; counting entries alone keeps it from counting
    // double.
    if (!execed || info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
    const long number = static_cast<long>(info.entry.nr);
    ++calls.byNumber[number];
    if (number == SYS_write && info.entry.args[0] == 1) ++calls.writesToOutput;
  }
}

}  // namespace pelmora::e2e
