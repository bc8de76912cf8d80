#pragma once

#include <sys/syscall.h>
#include <sys/types.h>

#include <fstream>
#include <string>

namespace pelmora::e2e {

// The state letter of /proc/PID/stat: 'R' running, 'S' asleep, 'T' stopped.
inline char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidField, command;
  char state = '?';
  stat >> pidField >> command >> state;
  return state;
}

// Whether the process waits in the write system call now.
inline bool waitingInWrite(pid_t pid) {
  std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  return (call >> number) && number == SYS_write;
}

}  // namespace pelmora::e2e
