// Redirected standard input and output under pressure: input that stays
// silent, input that never ends a reply, output that nobody reads, a screen
// narrower than a prompt.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "e2e/program_fixture.hpp"
#include "e2e/unread_output_run.hpp"

namespace pelmora::e2e {
namespace {

using namespace std::chrono_literals;

// What the process holds in memory now, in kB, as the system counts it.
long residentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

// `yes x | pelmora > log`, with `yes` writing into a FIFO in `folder` that
// the program reads as its standard input: input that never stops coming.
// `yes` is to be closed once the program has ended.
void feedYes(testing::TempFolder& folder, PtyOptions& o, FILE*& yes) {
  const std::string fifo = folder.file("yes.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  yes = ::popen(("exec yes x > '" + fifo + "'").c_str(), "r");
  ASSERT_NE(yes, nullptr);
  o.stdinSource = StdinSource::File;
  o.stdinFile = fifo;
  o.stdoutFile = folder.path() / "log";
}

// Redirected input that sends nothing at all (`sleep 30 | pelmora`), and
// the break sent while the program waits for it: it ends at once.
class SilentInputBreak : public ProgramTest {
 protected:
  void expectBreakAtOnce(const std::function<void()>& sendBreak) {
    PtyOptions o = options();
    o.stdinSource = StdinSource::Pipe;
    start(o);
    ASSERT_TRUE(waitForPrompt("What is your choice? "));
    session->pumpFor(200ms);
    sendBreak();
    ASSERT_TRUE(session->waitForText("*Break*"));
    expectCleanEnd(exitedWith(130));
    EXPECT_EQ(screen().line(10), "What is your choice? *Break*");
  }
};

// Ctrl-C on the keyboard.
TEST_F(SilentInputBreak, CtrlCWhileRedirectedInputIsSilentBreaksAtOnce) {
  expectBreakAtOnce([&] { session->send("\x03"); });
}

// An interrupt sent from outside is taken in by the wait for that silent
// input, not by the keyboard; it is still the break.
TEST_F(SilentInputBreak, InterruptWhileRedirectedInputIsSilentBreaksAtOnce) {
  expectBreakAtOnce([&] { session->kill(SIGINT); });
}

// `yes x | pelmora > log`: a reply that never ends, every key past the
// line's limit refused with a bell. The bells reach the log as they come,
// and memory stays where it was.
TEST_F(ProgramTest, EndlessRefusedInputKeepsMemoryFlat) {
  PtyOptions o = options();
  FILE* yes = nullptr;
  ASSERT_NO_FATAL_FAILURE(feedYes(folder, o, yes));
  start(o);
  session->pumpFor(1s);
  const long early = residentKilobytes(session->pid());
  const auto logEarly = std::filesystem::file_size(o.stdoutFile);
  session->pumpFor(3s);
  const long late = residentKilobytes(session->pid());
  const auto logLate = std::filesystem::file_size(o.stdoutFile);
  session->kill(SIGTERM);
  ASSERT_EQ(session->waitExit(), killedBy(SIGTERM));
  ::pclose(yes);
  ASSERT_GT(early, 0);
  EXPECT_LE(late - early, 256) << "from " << early << " kB to " << late << " kB";
  EXPECT_GT(logLate, logEarly) << "the bells were held back";
}

// Ctrl-C is the break, too, while redirected input never stops coming:
// the keyboard is asked between the blocks that are read, however long
// the reply runs.
TEST_F(ProgramTest, CtrlCWhileRedirectedInputNeverStopsBreaks) {
  PtyOptions o = options();
  FILE* yes = nullptr;
  ASSERT_NO_FATAL_FAILURE(feedYes(folder, o, yes));
  start(o);
  session->pumpFor(500ms);
  session->send("\x03");
  expectCleanEnd(exitedWith(130));
  ::pclose(yes);
  EXPECT_TRUE(readFile(o.stdoutFile).ends_with("\a*Break*"));
}

// `yes 1,2 | pelmora | sleep 1000`: every reply is refused ("Redo from
// start") and the output fills a pipe that nobody reads, so the program
// waits in its write. The first signal that asks it to end still ends it, at
// once, as that signal ends it elsewhere.
struct BlockedCase {
  const char* name;
  int signal;
  ExitStatus status;

  friend void PrintTo(const BlockedCase& c, std::ostream* out) { *out << c.name; }
};

class OutputThatNobodyReads : public ProgramTest,
                              public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(OutputThatNobodyReads, TheFirstSignalToEndEndsTheProgram) {
  std::string replies;
  for (int i = 0; i < 20000; ++i) replies += "1,2\r\n";
  UnreadOutputRun run(PELMORA_PROGRAM, folder.write("in.txt", replies), folder.path());
  ASSERT_TRUE(run.waitUntilBlocked(5s));
  ::kill(run.pid(), GetParam().signal);
  EXPECT_EQ(run.waitExit(3s), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Signals, OutputThatNobodyReads,
                         ::testing::Values(BlockedCase{"Interrupt", SIGINT, exitedWith(130)},
                                           BlockedCase{"Terminate", SIGTERM, killedBy(SIGTERM)},
                                           BlockedCase{"HangUp", SIGHUP, killedBy(SIGHUP)}),
                         [](const auto& info) { return std::string(info.param.name); });

// A prompt longer than the screen is wide leaves the stream's column past
// the width: the next line printed starts on a line of its own.
TEST_F(ProgramTest, TrapMessageAfterAPromptWiderThanTheScreenStartsItsOwnLine) {
  PtyOptions o = options();
  o.columns = 20;
  o.stdinSource = StdinSource::File;
  o.stdinFile = folder.write("in.txt", "1\r\nnomap");
  o.stdoutFile = folder.path() / "out.txt";
  start(o);
  expectCleanEnd(exitedWith(1));
  const std::string out = readFile(o.stdoutFile);
  EXPECT_TRUE(
      out.ends_with("Enter the name of the PUD file to change: \r\n"
                    "An error has occured.  Please consult PELMORA.TXT for more\r\n"
                    "information on how to resolve this problem.\r\n"))
      << out;
}

}  // namespace
}  // namespace pelmora::e2e
