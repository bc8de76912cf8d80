/*
 * Forks, gives up root in the child, runs the body there and passes its result back as the exit
 * status.
 */
#include "support/unprivileged.hpp"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelmora::testing {

namespace {

// The user and group ids of nobody and nogroup on Debian.
constexpr uid_t NobodyUser = 65534;
constexpr gid_t NobodyGroup = 65534;

bool dropRoot() {
  if (::geteuid() != 0) return true;
  // The user changes last: once setuid has left root, the process may no longer change its groups.
  return ::setgroups(0, nullptr) == 0 && ::setgid(NobodyGroup) == 0 && ::setuid(NobodyUser) == 0;
}

}  // namespace

int exitStatusOfUnprivileged(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    int status = 126;
    if (dropRoot()) {
      try {
        status = body();
      } catch (...) {
        status = 125;
      }
    }
    ::_exit(status);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  // Only the low eight bits arrive: a body returning 256 reads as 0.
  return WEXITSTATUS(status);
}

}  // namespace pelmora::testing
