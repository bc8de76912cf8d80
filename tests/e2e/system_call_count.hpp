#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace pelmora::e2e {

// The system calls of one run of `program`, counted by number, in a session
// of its own without a controlling terminal, standard input read from
// `input`, standard output written to `output`. Traced with ptrace, so it
// needs no tool beyond the test itself.
struct SystemCalls {
  std::map<long, int> byNumber;
  int writesToOutput = 0;
  int exitStatus = -1;
  bool traced = false;  // false where the system allows no tracing
  int count(long number) const {
    const auto found = byNumber.find(number);
    return found == byNumber.end() ? 0 : found->second;
  }
};

SystemCalls countSystemCalls(const std::string& program, const std::filesystem::path& folder,
                             const std::filesystem::path& input,
                             const std::filesystem::path& output);

}  // namespace pelmora::e2e
