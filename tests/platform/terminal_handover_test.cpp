// The terminal given back and taken again: every stop, continue, end and
// resize leaves the terminal's settings and modes as the program found them,
// and pushes of the keyboard protocol always balance their pops. Each test
// runs the program's own terminal layer as a job of a shell, in forked
// children, so that stops are real.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <tuple>
#include <utility>

#include "console/console.hpp"
#include "platform/linux/linux_platform.hpp"
#include "platform/shell_job.hpp"
#include "platform/terminal_model.hpp"

namespace pelmora {
namespace {

using testing::Millis;
using testing::sameSettings;
using testing::ShellJob;
using testing::TerminalAnswers;
using testing::TerminalModel;
using testing::TerminalModes;

// A dialogue of the program's shape on the program's own platform: replies
// until "q" (the normal end) or "b" (the break end's key wait); "p" pauses
// for two seconds.
void replyLoop() {
  ::signal(SIGPIPE, SIG_IGN);
  LinuxPlatform host;
  Console console(host.platform());
  try {
    console.clearScreen();
    // More lines than the screen holds: it has scrolled, and the scroll
    // region is the program's, before the first reply.
    for (int line = 1; line <= 30; ++line) console.printLine("line " + std::to_string(line));
    console.printLine("Ready");
    for (;;) {
      const std::string reply = console.readReply("Reply", PromptForm::Question);
      if (reply == "q") console.endProgram(EndReason::Normal);
      if (reply == "b") console.endProgram(EndReason::Break);
      if (reply == "p") console.pause(2);
      console.printLine("got " + reply);
    }
  } catch (const EndRequest& request) {
    console.endOnRequest(request);
  }
}

// A program of the same shape that is stuck after its start-up, where it
// never looks at the signals that have come.
void stuckAfterStart() {
  ::signal(SIGPIPE, SIG_IGN);
  LinuxPlatform host;
  Console console(host.platform());
  console.clearScreen();
  console.printLine("Stuck");
  for (;;) ::pause();
}

// The modes of a terminal before the program: its own cursor style, which
// the program must give back.
TerminalModes userModes() {
  TerminalModes m;
  m.cursorStyle = 6;  // a steady bar
  return m;
}

ShellJob::Exit exitedWith(int status) {
  return {.status = status, .signal = 0};
}
ShellJob::Exit killedBy(int signal) {
  return {.status = -1, .signal = signal};
}

class Handover : public ::testing::Test {
 protected:
  void start(TerminalAnswers answers = {}) {
    terminal = std::make_unique<TerminalModel>(answers, userModes());
    job = std::make_unique<ShellJob>(replyLoop, *terminal);
    ASSERT_TRUE(job->waitForOutput("Reply? ")) << job->output();
  }
  // The prompt is shown again after `from`: the program is taking keys.
  void awaitPrompt(std::size_t from) { ASSERT_TRUE(job->waitForOutput("Reply? ", from)); }

  void endNormally() {
    job->type("q\r");
    const auto exit = job->waitExit();
    ASSERT_TRUE(exit.has_value()) << job->output();
    EXPECT_EQ(exit->status, 0);
  }

  // The program ends as `expected` and the terminal is as the shell had it.
  void expectEndGivenBack(const ShellJob::Exit& expected) {
    const auto exit = job->waitExit();
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->status, expected.status);
    EXPECT_EQ(exit->signal, expected.signal);
    expectGivenBack();
  }

  void expectGivenBack() {
    EXPECT_EQ(terminal->modes(), userModes()) << describe(terminal->modes());
    EXPECT_EQ(terminal->pushes(), terminal->pops());
    EXPECT_TRUE(sameSettings(job->atExit(), job->found()));
  }

  std::unique_ptr<TerminalModel> terminal;
  std::unique_ptr<ShellJob> job;
};

// What the shell finds while the job is stopped: its own settings, which it
// set itself, and none of the program's modes.
void expectShellsTerminal(const TerminalModel& terminal) {
  EXPECT_TRUE(terminal.modes().keyboardStack.empty()) << describe(terminal.modes());
  EXPECT_EQ(terminal.modes().scrollBottom, 0) << describe(terminal.modes());
  EXPECT_TRUE(terminal.modes().cursorVisible);
}

TEST_F(Handover, NormalEndGivesEverythingBack) {
  start();
  EXPECT_EQ(terminal->modes().keyboardStack, std::vector<int>{1});
  EXPECT_EQ(terminal->modes().scrollBottom, 24);
  endNormally();
  expectGivenBack();
}

// How the program is stopped and continued, crossed with whether the terminal
// speaks the keyboard protocol.
// SuspendKey is the terminal's suspend character (Ctrl-Z) typed at a
// prompt: raw mode reads it as a key, and the program stops on it itself.
enum class Stop { TerminalStop, StopSignal, ContinueAlone, OutputStop, InputStop, SuspendKey };

struct StopCase {
  Stop stop;
  bool protocol;
};

class StopAndContinue : public Handover, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopAndContinue, PushesBalanceAndTheTerminalComesBack) {
  const StopCase c = GetParam();
  TerminalAnswers answers;
  answers.keyboardProtocol = c.protocol;
  start(answers);
  const std::vector<int> replyStack = c.protocol ? std::vector<int>{1} : std::vector<int>{};
  ASSERT_EQ(terminal->modes().keyboardStack, replyStack);
  const std::size_t before = job->output().size();
  switch (c.stop) {
    case Stop::TerminalStop:
      job->signal(SIGTSTP);
      break;
    case Stop::StopSignal:
      job->signal(SIGSTOP);
      break;
    case Stop::ContinueAlone:
      job->signal(SIGCONT);
      break;
    case Stop::OutputStop:
      job->signal(SIGTTOU);
      break;
    case Stop::InputStop:
      job->signal(SIGTTIN);
      break;
    case Stop::SuspendKey:
      job->type("\x1a");
      break;
  }
  if (c.stop != Stop::ContinueAlone) {
    ASSERT_TRUE(job->waitStopped()) << job->output().substr(before);
    // SIGSTOP gives the program no say: only the others leave the
    // terminal as the shell had it.
    if (c.stop != Stop::StopSignal) {
      expectShellsTerminal(*terminal);
      EXPECT_TRUE(sameSettings(job->atStop(), job->found()));
    }
    job->continueJob();
  }
  // Drawn again and ready for keys, with the modes it wants now.
  awaitPrompt(before);
  job->pumpFor(Millis(50));
  EXPECT_EQ(terminal->modes().keyboardStack, replyStack) << describe(terminal->modes());
  EXPECT_EQ(terminal->modes().scrollBottom, 24);
  job->type("x\r");
  ASSERT_TRUE(job->waitForOutput("got x", before));
  endNormally();
  expectGivenBack();
}

std::string caseName(const ::testing::TestParamInfo<StopCase>& info) {
  static const char* const names[] = {"TerminalStop", "StopSignal", "ContinueAlone",
                                      "OutputStop",   "InputStop",  "SuspendKey"};
  return std::string(names[static_cast<int>(info.param.stop)]) +
         (info.param.protocol ? "WithProtocol" : "WithoutProtocol");
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopAndContinue,
    ::testing::Values(StopCase{Stop::TerminalStop, true}, StopCase{Stop::TerminalStop, false},
                      StopCase{Stop::StopSignal, true}, StopCase{Stop::StopSignal, false},
                      StopCase{Stop::ContinueAlone, true}, StopCase{Stop::ContinueAlone, false},
                      StopCase{Stop::OutputStop, true}, StopCase{Stop::OutputStop, false},
                      StopCase{Stop::InputStop, true}, StopCase{Stop::SuspendKey, true},
                      StopCase{Stop::SuspendKey, false}),
    caseName);

// In the pause the program asks for every key; a stop there must not leave
// that behind for the shell.
TEST_F(Handover, StopDuringThePauseBalances) {
  start();
  const std::size_t before = job->output().size();
  job->type("p\r");
  ASSERT_TRUE(job->waitFor([&] { return terminal->modes().keyboardStack == std::vector<int>{25}; }))
      << describe(terminal->modes());
  job->signal(SIGTSTP);
  ASSERT_TRUE(job->waitStopped());
  expectShellsTerminal(*terminal);
  job->continueJob();
  ASSERT_TRUE(job->waitForOutput("got p", before, Millis(6000)));
  endNormally();
  expectGivenBack();
}

// A stop while the terminal takes nothing (its output held, as by XOFF):
// the handler writes only what goes at once and gives the settings back
// without waiting, so the stop still comes. What could not be undone is not
// done again on the continue, so that the modes still balance at the end.
TEST_F(Handover, StopWhileTheTerminalTakesNothingStillStops) {
  start();
  job->holdOutput(true);
  job->signal(SIGTSTP);
  ASSERT_TRUE(job->waitStopped(Millis(3000)));
  EXPECT_TRUE(sameSettings(job->atStop(), job->found()));
  job->holdOutput(false);
  const std::size_t before = job->output().size();
  job->continueJob();
  awaitPrompt(before);
  endNormally();
  expectGivenBack();
}

// The program's shape with standard output sent elsewhere: the keyboard is
// the terminal, and the display reaches it through /dev/tty.
void replyLoopWithOutputElsewhere() {
  const int elsewhere = ::open("/dev/null", O_WRONLY);
  ::dup2(elsewhere, STDOUT_FILENO);
  ::close(elsewhere);
  replyLoop();
}

// A crash, a quit or a stop that comes while the program waits for the
// terminal's answers at its start, before it has drawn anything, still
// gives the terminal back: the raw mode and whatever else was set by then.
struct StartUpCase {
  const char* name;
  int signal;
  bool outputElsewhere;
};

class SignalAtStartUp : public Handover, public ::testing::WithParamInterface<StartUpCase> {};

TEST_P(SignalAtStartUp, GivesTheTerminalBack) {
  const StartUpCase& c = GetParam();
  terminal = std::make_unique<TerminalModel>(TerminalAnswers{}, userModes());
  terminal->holdDeviceAttributes(true);
  job = std::make_unique<ShellJob>(c.outputElsewhere ? replyLoopWithOutputElsewhere : replyLoop,
                                   *terminal);
  ASSERT_TRUE(job->waitFor([&] { return terminal->attributeQuestions() > 0; }));
  // The wait for the answers lasts a fifth of a second: a machine too busy
  // to send the signal within it has not tested the wait at all.
  if (job->output().find("Reply? ") != std::string::npos) {
    GTEST_SKIP() << "the program had drawn before the signal could be sent";
  }
  job->signal(c.signal);
  if (c.signal != SIGTSTP) {
    expectEndGivenBack(killedBy(c.signal));
    return;
  }
  ASSERT_TRUE(job->waitStopped());
  EXPECT_TRUE(sameSettings(job->atStop(), job->found()));
  expectShellsTerminal(*terminal);
  const std::size_t before = job->output().size();
  job->continueJob();
  job->type(terminal->releaseDeviceAttributes());
  // With its output elsewhere the prompt never reaches the terminal: the
  // keyboard's reply mode shows that the program takes keys again.
  if (c.outputElsewhere) {
    ASSERT_TRUE(
        job->waitFor([&] { return terminal->modes().keyboardStack == std::vector<int>{1}; }));
  } else {
    awaitPrompt(before);
  }
  endNormally();
  expectGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalAtStartUp,
                         ::testing::Values(StartUpCase{"Quit", SIGQUIT, false},
                                           StartUpCase{"Crash", SIGSEGV, false},
                                           StartUpCase{"Stop", SIGTSTP, false},
                                           StartUpCase{"QuitWithOutputElsewhere", SIGQUIT, true},
                                           StartUpCase{"CrashWithOutputElsewhere", SIGSEGV, true},
                                           StartUpCase{"StopWithOutputElsewhere", SIGTSTP, true}),
                         [](const ::testing::TestParamInfo<StartUpCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(Handover, TwoStopsInARow) {
  start();
  for (int i = 0; i < 2; ++i) {
    const std::size_t before = job->output().size();
    job->signal(SIGTSTP);
    ASSERT_TRUE(job->waitStopped());
    expectShellsTerminal(*terminal);
    job->continueJob();
    awaitPrompt(before);
  }
  endNormally();
  expectGivenBack();
}

// A hang-up sent from outside, with the terminal still there: the terminal
// is given back all the same, and the program ends by the signal.
TEST_F(Handover, HangUpWithTheTerminalAliveGivesItBack) {
  start();
  job->signal(SIGHUP);
  expectEndGivenBack(killedBy(SIGHUP));
}

// The first request waits in vain for a program that is stuck; the second
// ends it at once, by the signal, with the terminal given back.
TEST_F(Handover, SecondTerminateEndsAStuckProgramByTheSignal) {
  terminal = std::make_unique<TerminalModel>(TerminalAnswers{}, userModes());
  job = std::make_unique<ShellJob>(stuckAfterStart, *terminal);
  ASSERT_TRUE(job->waitForOutput("Stuck")) << job->output();
  job->signal(SIGTERM);
  job->pumpFor(Millis(200));
  ASSERT_FALSE(job->waitExit(Millis(0)).has_value());
  job->signal(SIGTERM);
  expectEndGivenBack(killedBy(SIGTERM));
}

TEST_F(Handover, TerminateGivesItBackAndEndsTheLine) {
  start();
  job->type("12");
  ASSERT_TRUE(job->waitForOutput("12"));
  job->signal(SIGTERM);
  expectEndGivenBack(killedBy(SIGTERM));
  // The shell's prompt comes at the start of a line of its own: the last
  // move of the cursor is to column 1.
  const std::string& out = job->output();
  const std::size_t mark = out.rfind("*Break*");
  ASSERT_NE(mark, std::string::npos);
  const std::size_t move = out.rfind('H');
  ASSERT_GT(move, mark);
  // CUP with its column left out, or given as 1.
  const std::size_t begin = out.rfind("\x1b[", move);
  ASSERT_NE(begin, std::string::npos);
  const std::string parameters = out.substr(begin + 2, move - begin - 2);
  EXPECT_TRUE(parameters.find(';') == std::string::npos || parameters.ends_with(";1"))
      << ::testing::PrintToString(out.substr(mark));
}

// The terminal goes away: the program ends at once, without waiting for
// anything from it, as a hang-up ends it.
TEST_F(Handover, TerminalGoneEndsTheProgram) {
  start();
  job->closeTerminal();
  const auto exit = job->waitExit(Millis(3000));
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->signal, SIGHUP);
}

// Terminals put the scroll region back to the whole screen when their
// window changes size; the program sets it again each time, so that what
// scrolls next keeps off the last line.
TEST_F(Handover, ResizeSetsTheScrollRegionAgain) {
  start();
  for (const auto& [rows, columns] : {std::pair{20, 70}, std::pair{25, 80}}) {
    job->resize(rows, columns);
    ASSERT_EQ(terminal->modes().scrollBottom, 0);
    ASSERT_TRUE(job->waitFor([&] { return terminal->modes().scrollBottom == 24; }))
        << describe(terminal->modes());
  }
  const std::size_t before = job->output().size();
  job->type("x\r");
  ASSERT_TRUE(job->waitForOutput("got x", before));
  endNormally();
  expectGivenBack();
}

// A terminal that does not say its cursor style gets the configured one.
TEST_F(Handover, CursorStyleUnansweredFallsBackToTheConfiguredOne) {
  TerminalAnswers answers;
  answers.cursorStyle = false;
  start(answers);
  endNormally();
  EXPECT_EQ(terminal->modes().cursorStyle, 0);
}

// Without the keyboard protocol, xterm is asked for Alt as ESC and for
// modified keys for as long as the program runs.
TEST_F(Handover, XtermKeyReportsAreOnWhileTheProgramRuns) {
  TerminalAnswers answers;
  answers.keyboardProtocol = false;
  start(answers);
  EXPECT_TRUE(terminal->modes().metaSendsEscape);
  EXPECT_EQ(terminal->modes().modifyOtherKeys, 2);
  endNormally();
  expectGivenBack();
}

TEST_F(Handover, XtermKeyReportsAreLeftAloneWithTheProtocol) {
  start();
  EXPECT_FALSE(terminal->modes().metaSendsEscape);
  EXPECT_EQ(terminal->modes().modifyOtherKeys, 0);
}

// An answer that comes after the program stopped waiting for it is read
// before the terminal is given back, not left for the next program.
TEST_F(Handover, LateAnswerIsNotLeftForTheNextProgram) {
  terminal = std::make_unique<TerminalModel>(TerminalAnswers{}, userModes());
  terminal->holdDeviceAttributes(true);
  job = std::make_unique<ShellJob>(replyLoop, *terminal);
  ASSERT_TRUE(job->waitForOutput("Reply? "));
  job->type("q\r");
  ASSERT_TRUE(job->waitForOutput("\x1b[r"));  // the end has begun
  job->type(terminal->releaseDeviceAttributes());
  const auto exit = job->waitExit();
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->status, 0);
  EXPECT_EQ(job->leftOver(), "");
}

// A key typed before the pause began (with the reply that asked for it)
// does not end the pause: only a key pressed during it does. It is typed
// into the next reply.
TEST_F(Handover, KeyTypedBeforeThePauseDoesNotShortenIt) {
  start();
  const std::size_t before = job->output().size();
  const auto typed = std::chrono::steady_clock::now();
  job->type("p\rx");
  ASSERT_TRUE(job->waitForOutput("got p", before));
  EXPECT_GE(std::chrono::steady_clock::now() - typed, Millis(1500));
  job->type("\r");
  ASSERT_TRUE(job->waitForOutput("got x", before));
  endNormally();
}

// Only a key or the deadline ends the pause: an answer of the terminal
// that arrives meanwhile is no key.
TEST_F(Handover, AnswerDuringThePauseDoesNotEndIt) {
  start();
  const std::size_t before = job->output().size();
  job->type("p\r");
  ASSERT_TRUE(
      job->waitFor([&] { return terminal->modes().keyboardStack == std::vector<int>{25}; }));
  const auto pauseBegan = std::chrono::steady_clock::now();
  job->type("\x1b[?62;22c");
  ASSERT_TRUE(job->waitForOutput("got p", before));
  EXPECT_GE(std::chrono::steady_clock::now() - pauseBegan, Millis(1500));
  endNormally();
}

// Sent on in the background, the program leaves the terminal to the shell:
// it draws nothing and takes nothing, and stops again when it comes to
// read what is typed there. Brought back to the foreground, it takes the
// terminal again, draws its screen at once and reads what was typed: the
// reply is "q", which ends the program normally.
TEST_F(Handover, ContinuedInTheBackgroundLeavesTheTerminalAlone) {
  start();
  job->signal(SIGTSTP);
  ASSERT_TRUE(job->waitStopped());
  const std::size_t before = job->output().size();
  job->continueInBackground();
  job->pumpFor(Millis(100));
  job->signal(SIGWINCH);  // told of a resize, it draws nothing there either
  job->pumpFor(Millis(100));
  EXPECT_EQ(job->output().size(), before) << ::testing::PrintToString(job->output().substr(before));
  expectShellsTerminal(*terminal);
  // A whole line, as the shell's settings read them; the line feed it ends
  // in does nothing in a reply.
  job->type("q\n");
  ASSERT_TRUE(job->waitStopped());
  expectShellsTerminal(*terminal);
  const std::size_t stopped = job->output().size();
  job->continueJob();
  ASSERT_TRUE(job->waitForOutput("Reply? ", stopped));
  job->type("\r");
  expectEndGivenBack(exitedWith(0));
}

// The break end waits for a key with the cursor hidden and every key
// reported; a stop or a hang-up there gives all of it back.
TEST_F(Handover, StopDuringTheKeyWaitBalances) {
  start();
  job->type("b\r");
  ASSERT_TRUE(job->waitForOutput("Hit any key to return to system"));
  ASSERT_TRUE(job->waitFor([&] { return terminal->modes().keyboardStack == std::vector<int>{25}; }))
      << describe(terminal->modes());
  job->signal(SIGTSTP);
  ASSERT_TRUE(job->waitStopped());
  expectShellsTerminal(*terminal);
  job->continueJob();
  job->pumpFor(Millis(400));  // past the delay in which keys are dropped
  job->type("x");
  expectEndGivenBack(exitedWith(130));
}

TEST_F(Handover, HangUpDuringTheKeyWaitGivesItBack) {
  start();
  job->type("b\r");
  ASSERT_TRUE(job->waitForOutput("Hit any key to return to system"));
  ASSERT_TRUE(job->waitFor([&] { return !terminal->modes().cursorVisible; }));
  job->signal(SIGHUP);
  expectEndGivenBack(killedBy(SIGHUP));
}

}  // namespace
}  // namespace pelmora
