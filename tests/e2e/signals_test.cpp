// Signals from outside, stops and crashes: every way the program is ended
// or interrupted leaves the terminal as it was found.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "e2e/program_fixture.hpp"

namespace pelmora::e2e {
namespace {

using namespace std::chrono_literals;

bool isRaw(const termios& t) {
  return (t.c_lflag & (ICANON | ECHO)) == 0;
}

class Signals : public ProgramTest {
 protected:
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
