// Signals from outside, stops and crashes: every way the program is ended
// or interrupted leaves the terminal as it was found.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/process_state.hpp"
#include "e2e/program_fixture.hpp"

namespace pelmora::e2e {
namespace {

using namespace std::chrono_literals;

bool isRaw(const termios& t) {
  return (t.c_lflag & (ICANON | ECHO)) == 0;
}

class Signals : public ProgramTest {
 protected:
  // An interactive bash with job control on the test's terminal, at its
  // prompt.
  void startShell() {
    if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
    PtyOptions o = options();
    o.program = "/bin/bash";
    o.arguments = {"--norc", "--noprofile", "-i"};
    o.environment = {{"PS1", "shell$ "}, {"HISTFILE", "/dev/null"}};
    start(o);
    ASSERT_TRUE(waitForPrompt("shell$ "));
  }

  void atMenu() {
    start();
    ASSERT_TRUE(waitForPrompt("What is your choice? "));
    session->send("1");
    ASSERT_TRUE(session->waitForText("What is your choice? 1"));
  }
};

TEST_F(Signals, InterruptFromOutsideIsTheBreakKey) {
  atMenu();
  session->kill(SIGINT);
  ASSERT_TRUE(session->waitForText("Hit any key to return to system"));
  EXPECT_EQ(screen().line(10), "What is your choice? 1*Break*");
  session->pumpFor(400ms);
  session->send("x");
  expectCleanEnd(exitedWith(130));
}

// The program ends as asked, by the signal itself, so that whoever sent it
// sees it carried out.
TEST_F(Signals, TerminateEndsAsTheBreakDoesWithoutAKeyWait) {
  const auto map = copyMap("farscape.pud", "map.pud");
  const std::string before = readFile(map);
  start();
  openMap("map.pud");
  ASSERT_TRUE(waitForPrompt("What type of terrain do you want? "));
  session->send("3");
  ASSERT_TRUE(session->waitForText("want? 3"));
  session->kill(SIGTERM);
  expectCleanEnd(killedBy(SIGTERM));
  EXPECT_EQ(screen().line(10), "What type of terrain do you want? 3*Break*");
  // The shell's prompt comes on a line of its own.
  EXPECT_EQ(screen().cursor(), (CursorPosition{11, 1}));
  EXPECT_TRUE(readFile(map) == before);
}

// A hang-up sent from outside, with the terminal still there: it is given
// back as it was found.
TEST_F(Signals, HangUpGivesTheTerminalBackAndEndsByTheSignal) {
  atMenu();
  session->kill(SIGHUP);
  expectCleanEnd(killedBy(SIGHUP));
  const std::string& out = session->output();
  EXPECT_NE(out.find("\x1b[0m", out.rfind("*Break*")), std::string::npos);
}

TEST_F(Signals, QuitSignalGivesTheTerminalBackAndEndsByTheSignal) {
  atMenu();
  session->kill(SIGQUIT);
  expectCleanEnd(killedBy(SIGQUIT));
}

// A program stuck where it cannot take the first request is ended by the
// second one at once, by its signal, without the break that an end in order
// shows. The stop holds the program where it can take neither: both requests
// are sent while it is stopped (a terminate and a hang-up, which are not
// merged as two of one signal would be), so both handlers run as it is
// continued, before the program itself runs again.
TEST_F(Signals, SecondEndRequestEndsByTheSignalBeforeTheFirstIsTaken) {
  atMenu();
  session->kill(SIGSTOP);
  ASSERT_TRUE(session->waitFor([&] { return processState(session->pid()) == 'T'; }, "a stop"));
  const std::size_t before = session->output().size();
  session->kill(SIGTERM);
  session->kill(SIGHUP);
  session->kill(SIGCONT);
  const std::optional<ExitStatus> status = session->waitExit();
  ASSERT_TRUE(status.has_value()) << "no end";
  EXPECT_TRUE(*status == killedBy(SIGHUP) || *status == killedBy(SIGTERM)) << *status;
  EXPECT_TRUE(sameSettings(session->initialTermios(), session->termiosAfterExit()));
  EXPECT_EQ(session->output().find("*Break*", before), std::string::npos)
      << "ended in order, by the first request";
  EXPECT_EQ(screen().line(10), "What is your choice? 1");
}

// The program runs in a process group of its own with no shell to continue
// it, so the system never carries out the stop itself: what the test sees is
// the terminal given back and taken again, with the screen drawn anew.
TEST_F(Signals, StopGivesTheTerminalBackAndTakesItAgain) {
  atMenu();
  ASSERT_TRUE(isRaw(session->currentTermios()));
  const std::size_t before = session->output().size();
  session->kill(SIGTSTP);
  ASSERT_TRUE(session->waitFor(
      [&] { return session->output().find("Pelmora v1.0", before) != std::string::npos; },
      "the screen drawn again"));
  // The menu never scrolled: the attribute is all there is to give back.
  const std::size_t undo = session->output().find("\x1b[0m", before);
  const std::size_t redo = session->output().find("\x1b[0;37;40m", before);
  ASSERT_NE(undo, std::string::npos);
  ASSERT_NE(redo, std::string::npos);
  EXPECT_LT(undo, redo);
  EXPECT_TRUE(isRaw(session->currentTermios()));
  EXPECT_EQ(screen().line(10), "What is your choice? 1");
  session->send(
      "\x7f"
      "2\r");
  expectCleanEnd(exitedWith(0));
  EXPECT_EQ(screen().line(10), "What is your choice? 2");
}

// With the suspend key turned off (stty susp undef) the system reads that
// key as 0, which is also what Ctrl-Space sends: that key stops nothing. It
// is tried in a job of an interactive shell, where a stop would hold.
TEST_F(Signals, CtrlSpaceStopsNothingWhereTheSuspendKeyIsOff) {
  startShell();
  if (IsSkipped() || HasFatalFailure()) return;
  session->send(std::string("stty susp undef; bash -c '") + PELMORA_PROGRAM + "; echo done'\r");
  ASSERT_TRUE(waitForPrompt("What is your choice? "));
  // The key types nothing; the quit choice after it ends the job.
  session->send(std::string_view("\0", 1));
  session->send("2\r");
  ASSERT_TRUE(session->waitForText("done"));
  EXPECT_EQ(screen().text().find("Stopped"), std::string::npos);
  ASSERT_TRUE(waitForPrompt("shell$ "));
  session->send("exit\r");
  EXPECT_EQ(session->waitExit(), exitedWith(0));
}

// `bash -c 'pelmora; echo done'` from an interactive shell, as `make run`
// starts it: the suspend key stops the whole job, as the terminal's own
// suspend would, so the shell that waits for it takes the terminal back.
// `fg` continues the job, and the program draws its screen and takes keys.
TEST_F(Signals, SuspendKeyStopsTheWholeJobOfAShellCommand) {
  startShell();
  if (IsSkipped() || HasFatalFailure()) return;
  session->send(std::string("bash -c '") + PELMORA_PROGRAM + "; echo done'\r");
  ASSERT_TRUE(waitForPrompt("What is your choice? "));
  session->send("\x1a");
  ASSERT_TRUE(session->waitForText("Stopped"));
  ASSERT_TRUE(waitForPrompt("shell$ "));
  session->send("fg\r");
  ASSERT_TRUE(session->waitFor(
      [&] {
        return screen().text().find("Stopped") == std::string::npos &&
               screen().line(1) == "Pelmora v1.0";
      },
      "the screen drawn again"));
  ASSERT_TRUE(waitForPrompt("What is your choice? "));
  session->send("2\r");
  ASSERT_TRUE(session->waitForText("done"));
  ASSERT_TRUE(waitForPrompt("shell$ "));
  session->send("exit\r");
  EXPECT_EQ(session->waitExit(), exitedWith(0));
}

// An interactive shell with job control, at its prompt.
class ShellJobs : public Signals {
 protected:
  // The shell's job control goes through several processes and signals: on
  // a machine busy with other tests that takes longer than a prompt does.
  static constexpr Duration JobTimeout{20000};

  // Counts from output position `from`.
  bool shown(std::string_view text, std::size_t from) const {
    return session->output().find(text, from) != std::string::npos;
  }

  // No key is sent meanwhile.
  void expectMenuDrawnWithoutAKey() {
    ASSERT_TRUE(session->waitFor(
        [&] {
          return screen().line(1) == "Pelmora v1.0" &&
                 screen().text().find("Stopped") == std::string::npos;
        },
        "the menu drawn"));
    ASSERT_TRUE(waitForPrompt("What is your choice? "));
  }

  // `pelmora &` in the shell, once the job has stopped, waiting for the
  // foreground; its process.
  pid_t startStoppedInTheBackground() {
    startShell();
    session->send(std::string(PELMORA_PROGRAM) + " &\r");
    if (!session->waitForText("[1] ", JobTimeout)) {
      ADD_FAILURE() << "no job started";
      return -1;
    }
    const std::string& out = session->output();
    const pid_t job = std::stoi(out.substr(out.find("[1] ") + 4));
    EXPECT_TRUE(
        session->waitFor([&] { return processState(job) == 'T'; }, "the job stopped", JobTimeout));
    return job;
  }

  void quitToTheShellAndExit() {
    session->send("2\r");
    ASSERT_TRUE(waitForPrompt("shell$ "));
    session->send("exit\r");
    EXPECT_EQ(session->waitExit(), exitedWith(0));
  }
};

// `pelmora &`: the terminal is the shell's, and whatever the program set or
// asked there would go to the shell (a terminal's answer to a question
// would be read as a command). The job waits, stopped, until `fg` brings it
// to the foreground, and draws its menu then without waiting for a key.
TEST_F(ShellJobs, StartedInTheBackgroundItWaitsForTheForeground) {
  if (startStoppedInTheBackground() < 0 || HasFailure()) return;
  // What the job may have asked is answered by now.
  session->pumpFor(200ms);
  const std::string& out = session->output();
  const std::size_t before = out.size();
  session->send("echo shell-$((6 * 7))\r");
  ASSERT_TRUE(session->waitFor([&] { return shown("shell-42\r\n", before); }, "the echo"));
  ASSERT_TRUE(waitForPrompt("shell$ "));
  EXPECT_EQ(session->input(), std::string(PELMORA_PROGRAM) + " &\recho shell-$((6 * 7))\r")
      << "the terminal was asked something";
  EXPECT_FALSE(shown("not found", 0)) << screen().dump();
  session->send("fg\r");
  expectMenuDrawnWithoutAKey();
  quitToTheShellAndExit();
}

// Waiting for the foreground, the job has changed nothing of the terminal,
// and a request to end it (`kill %1` sends SIGTERM, and SIGCONT to a stopped
// job) ends it at once, by the signal, rather than stop it again.
TEST_F(ShellJobs, WaitingInTheBackgroundItEndsWhenAsked) {
  const pid_t job = startStoppedInTheBackground();
  if (job < 0 || HasFailure()) return;
  session->send("kill %1\r");
  ASSERT_TRUE(
      session->waitFor([&] { return processState(job) == '?'; }, "the job reaped", JobTimeout));
  session->send(":\r");
  ASSERT_TRUE(session->waitForText("Terminated", JobTimeout));
  ASSERT_TRUE(waitForPrompt("shell$ "));
  session->send("exit\r");
  EXPECT_EQ(session->waitExit(), exitedWith(0));
}

// Ctrl-Z, `bg`, `fg`: continued in the background, the job reads the
// terminal when something is typed there, and the terminal stops it again;
// what was typed is the shell's. `fg` continues the job, whose read was cut
// short by the stop: it draws its menu at once rather than wait in the read
// for a key.
TEST_F(ShellJobs, SuspendedContinuedInTheBackgroundThenInTheForegroundDrawsAtOnce) {
  startShell();
  session->send(std::string(PELMORA_PROGRAM) + "\r");
  ASSERT_TRUE(waitForPrompt("What is your choice? "));
  session->send("\x1a");
  ASSERT_TRUE(session->waitForText("Stopped"));
  ASSERT_TRUE(waitForPrompt("shell$ "));
  // The shell's `wait` reads nothing: the line typed meanwhile is there for
  // the job alone to find, and `wait` returns once the job has stopped.
  std::size_t mark = session->output().size();
  session->send("bg; wait %1\r");
  ASSERT_TRUE(session->waitFor([&] { return shown(" &\r\n", mark); }, "the job in the background"));
  mark = session->output().size();
  session->send(":\r");
  ASSERT_TRUE(session->waitFor([&] { return shown("Stopped", mark); }, "the job stopped again"));
  ASSERT_TRUE(waitForPrompt("shell$ "));
  session->send("fg\r");
  expectMenuDrawnWithoutAKey();
  quitToTheShellAndExit();
}

// `ulimit -n 3`: no descriptor is left for the pipe that the signals come
// through, and a program that went on would take SIGTERM and SIGINT and do
// nothing. It says why it cannot start and leaves the terminal as found.
// The program that shows it is the static one: the sanitized build needs
// descriptors for its loader before it gets to run at all.
TEST_F(Signals, NoDescriptorForTheSignalPipeIsAClearStartFailure) {
  const std::string program = PELMORA_SOURCE_DIR "/build/release-check/pelmora";
  if (::access(program.c_str(), X_OK) != 0) {
    GTEST_SKIP() << program << " is not built: `make test` builds it";
  }
  PtyOptions o = options();
  o.program = "/bin/sh";
  o.arguments = {"-c", "ulimit -n 3 && exec \"$0\"", program};
  start(o);
  expectCleanEnd(exitedWith(1));
  EXPECT_EQ(session->output(),
            "pelmora: cannot make the pipe that signals come through: Too many open files\r\n");
}

// A terminal that TERM calls dumb, or that TERM does not name at all, may
// move no cursor and clear nothing, and the dialogue's screens are made of
// both: the program says why it does not start, sends the terminal nothing
// else and leaves its settings as found.
TEST_F(Signals, TerminalWithoutCursorControlIsRefused) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"TERM=dumb", "pelmora: TERM is dumb: the dialogue needs a terminal that moves its cursor"},
      {"TERM=", "pelmora: TERM is not set: the dialogue needs a terminal that moves its cursor"},
      {"unset TERM",
       "pelmora: TERM is not set: the dialogue needs a terminal that moves its cursor"},
  };
  for (const auto& [setting, message] : cases) {
    SCOPED_TRACE(setting);
    PtyOptions o = options();
    o.program = "/bin/sh";
    o.arguments = {"-c", setting + " && exec \"$0\"", PELMORA_PROGRAM};
    start(o);
    expectCleanEnd(exitedWith(1));
    EXPECT_EQ(session->output(), message + "\r\n");
  }
}

TEST_F(Signals, ContinueAfterAStopDrawsTheScreenAgain) {
  atMenu();
  session->kill(SIGSTOP);
  ASSERT_TRUE(session->waitFor([&] { return processState(session->pid()) == 'T'; }, "a stop"));
  const std::size_t before = session->output().size();
  session->kill(SIGCONT);
  ASSERT_TRUE(session->waitFor(
      [&] { return session->output().find("Pelmora v1.0", before) != std::string::npos; },
      "the screen drawn again"));
  session->send(
      "\x7f"
      "2\r");
  expectCleanEnd(exitedWith(0));
}

TEST_F(Signals, CrashStillRestoresTheTerminal) {
  atMenu();
  session->kill(SIGSEGV);
  ASSERT_EQ(session->waitExit(), killedBy(SIGSEGV));
  EXPECT_TRUE(sameSettings(session->initialTermios(), session->termiosAfterExit()));
  const std::string& out = session->output();
  const std::size_t undo = out.rfind("\x1b[0m");
  ASSERT_NE(undo, std::string::npos);
  EXPECT_NE(out.find("\x1b[?25h", undo), std::string::npos);
  // The shell's prompt comes below the program's last line.
  EXPECT_EQ(screen().cursor(), (CursorPosition{11, 1}));
}

// A terminal that takes nothing (its output held by flow control, as by
// XOFF on a line that honours it) keeps the program waiting in a write. The
// first request to end still ends it, with the terminal's settings given
// back: whatever cannot go out without waiting is dropped.
TEST_F(Signals, RequestWhileTheTerminalTakesNothingEndsTheProgram) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    atMenu();
    session->holdOutput(true);
    session->send("\x7f");
    ASSERT_TRUE(
        session->waitFor([&] { return waitingInWrite(session->pid()); }, "a waiting write"));
    session->kill(signal);
    ASSERT_EQ(session->waitExit(3000ms), killedBy(signal)) << strsignal(signal);
    EXPECT_TRUE(sameSettings(session->initialTermios(), session->termiosAfterExit()));
  }
}

// A crash while the terminal takes nothing: the handler writes only what
// goes at once, changes the settings back without waiting for the output to
// drain, and the crash ends the program.
TEST_F(Signals, CrashWhileTheTerminalTakesNothingStillEndsAndGivesTheSettingsBack) {
  for (const int signal : {SIGSEGV, SIGABRT}) {
    atMenu();
    session->holdOutput(true);
    session->kill(signal);
    ASSERT_EQ(session->waitExit(3000ms), killedBy(signal)) << strsignal(signal);
    EXPECT_TRUE(sameSettings(session->initialTermios(), session->termiosAfterExit()));
  }
}

// Terminals reset the scroll region when their window changes size; after
// a resize and back, what scrolls must still keep off the last line.
TEST_F(Signals, ResizeAndBackKeepsTheLastLineOutOfScrolling) {
  start();
  ASSERT_TRUE(waitForPrompt("What is your choice? "));
  session->send("\x14");  // Ctrl-T: the key labels on the last line
  ASSERT_TRUE(session->waitFor([&] { return screen().line(25).starts_with("1"); }, "the labels"));
  const std::string labels = screen().line(25);
  session->resize(20, 70);
  session->pumpFor(100ms);
  session->resize(25, 80);
  session->pumpFor(100ms);
  const auto redos = [&] {
    int n = 0;
    for (std::size_t at = session->output().find("Redo from start"); at != std::string::npos;
         at = session->output().find("Redo from start", at + 1)) {
      ++n;
    }
    return n;
  };
  for (int i = 1; i <= 6; ++i) {
    session->send("1,2\r");
    ASSERT_TRUE(session->waitFor([&] { return redos() == i && screen().cursor().column == 22; },
                                 "the prompt again"));
  }
  EXPECT_EQ(screen().line(25), labels) << screen().dump();
  EXPECT_EQ(screen().line(24), "What is your choice?") << screen().dump();
  EXPECT_EQ(screen().line(23), "Redo from start");
  session->send("2\r");
  expectCleanEnd(exitedWith(0));
}

}  // namespace
}  // namespace pelmora::e2e
