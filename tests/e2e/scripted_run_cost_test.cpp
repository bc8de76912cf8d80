// What a scripted run costs in system calls: redirected input and output,
// no terminal at all, as a build machine or a script runs the program.

#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <string>

#include "e2e/system_call_count.hpp"
#include "support/temp_folder.hpp"

namespace pelmora::e2e {
namespace {

using testing::readFile;

// The handlers that the sanitizers of the test build install themselves.
#if defined(__SANITIZE_ADDRESS__)
constexpr int SanitizerHandlers = 4;
#else
constexpr int SanitizerHandlers = 0;
#endif

class ScriptedRunCost : public ::testing::Test {
 protected:
  SystemCalls run(const std::string& input) {
    folder.copyMap("farscape.pud", "MAP.PUD");
    const std::string in = folder.write("in.txt", input);
    return countSystemCalls(PELMORA_PROGRAM, folder.path(), in, folder.path() / "out.txt");
  }
  std::string output() const { return readFile((folder.path() / "out.txt").string()); }
  char terrainByte() const { return readFile((folder.path() / "MAP.PUD").string()).at(106); }

  testing::TempFolder folder;
};

TEST_F(ScriptedRunCost, PrintedTextGoesOutBeforeTheFirstReplyAndAtTheEnd) {
  const SystemCalls calls = run("1\rMAP.PUD\r3\r");
  if (!calls.traced) GTEST_SKIP() << "this system allows no tracing";
  ASSERT_EQ(calls.exitStatus, 0);
  EXPECT_EQ(terrainByte(), 2);
  EXPECT_NE(output().find("Terrain successfully changed to Wasteland!"), std::string::npos);
  // The first prompt goes out before any input is read; the other replies
  // were read with the first, so their prompts wait for the end.
  EXPECT_EQ(calls.writesToOutput, 2) << "the first prompt and the end";
}

// Without a terminal nothing but a signal can break into a reply, and a
// signal is told apart without asking the system for each byte.
TEST_F(ScriptedRunCost, TypedAheadKeysAreNotPolledOneByOne) {
  const std::string keys = "1\rx" + std::string(5000, '\b') + "MAP.PUD\r3\r";
  const SystemCalls calls = run(keys);
  if (!calls.traced) GTEST_SKIP() << "this system allows no tracing";
  ASSERT_EQ(calls.exitStatus, 0);
  EXPECT_EQ(terrainByte(), 2);
  int polls = calls.count(SYS_ppoll);
#ifdef SYS_poll
  polls += calls.count(SYS_poll);
#endif
  EXPECT_LT(polls, 20) << "for " << keys.size() << " bytes of input";
}

// Crash and stop handlers put the terminal back; without a terminal there
// is nothing to put back, and only the signals the program answers itself
// are taken over: the break, the two end requests, a lost reader and a file
// grown past its limit.
TEST_F(ScriptedRunCost, WithoutATerminalNoRescueHandlersAreInstalled) {
  const SystemCalls calls = run("1\rMAP.PUD\r3\r");
  if (!calls.traced) GTEST_SKIP() << "this system allows no tracing";
  ASSERT_EQ(calls.exitStatus, 0);
  EXPECT_LE(calls.count(SYS_rt_sigaction), 5 + SanitizerHandlers);
}

}  // namespace
}  // namespace pelmora::e2e
