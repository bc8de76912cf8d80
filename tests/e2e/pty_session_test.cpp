/*
 * Exercises PtySession by running short /bin/sh scripts on a fresh pseudo-terminal and comparing
 * the screen model, the byte logs, the exit status and the terminal settings with what each script
 * must cause. The session starts its child in the constructor, but output reaches the screen and
 * the logs only while the session is pumped, so the tests call waitExit or waitForText before they
 * look at results. Tests that need a live child end their script in a long sleep or a blocking
 * read, and those that type first wait for a marker text.
 */
#include "e2e/pty_session.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.hpp"

namespace pelmora::e2e {
namespace {

using namespace std::chrono_literals;

// The script is a single argument of sh -c. Backslashes are doubled in the C++ literals so that
// the shell's printf, not the compiler, turns \033 and the like into bytes.
PtyOptions shell(std::string script) {
  PtyOptions options;
  options.program = "/bin/sh";
  options.arguments = {"-c", std::move(script)};
  return options;
}

// Runs the script to its end, so that everything it wrote is on the screen.
void runToEnd(PtySession& session) {
  // waitExit reads the remaining output after reaping the child, and a timeout gives no status,
  // which fails the comparison too. A failed ASSERT leaves only this helper; the calling test goes
  // on.
  ASSERT_EQ(session.waitExit(), exitedWith(0));
}

// A process that has ended and been reaped, or ended and waits for a parent
// (the container's init may be slow to reap adopted children).
bool ended(pid_t pid) {
  // The line starts like "123 (sleep) S", so splitting at blanks finds the state as long as the
  // command name holds no blank, as with sh and sleep. If the file is gone, the extraction fails
  // and the process counts as ended.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidField, command, state;
  if (!(stat >> pidField >> command >> state)) return true;
  return state == "Z" || state == "X";
}

// Polls because the background process is no child of the test and cannot be waited for with
// waitpid.
bool endsSoon(pid_t pid) {
  auto deadline = std::chrono::steady_clock::now() + 2s;
  while (!ended(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Compares the mode flags and control characters one by one; a memcmp of the whole struct would
// also compare padding.
bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(PtySession, TextLandsOnItsLinesAsUtf8WithTrailingBlanksTrimmed) {
  PtySession session(shell("printf 'one\\ntwo\\n\\nfour   \\n\\342\\226\\222x'"));
  runToEnd(session);
  const VtermScreen& screen = session.screen();
  EXPECT_EQ(screen.line(1), "one");
  EXPECT_EQ(screen.line(2), "two");
  EXPECT_EQ(screen.line(3), "");
  EXPECT_EQ(screen.line(4), "four");
  EXPECT_EQ(screen.line(5), "\u2592x");
  EXPECT_EQ(screen.line(25), "");
  // The 25 rows are joined by 24 newlines: four lie within the written text and twenty follow it.
  EXPECT_EQ(screen.text(), "one\ntwo\n\nfour\n\u2592x" + std::string(20, '\n'));
  EXPECT_EQ(screen.cursor(), (CursorPosition{5, 3}));
}

TEST(PtySession, ReadsEverythingALongOutputLeftBehind) {
  PtySession session(shell("i=0; while [ $i -lt 3000 ]; do i=$((i+1)); echo \"line $i\"; done"));
  runToEnd(session);
  // The last echo leaves the cursor on an empty row 25, so rows 1 to 24 hold the last 24 lines:
  // 3000 - 24 + 1 = 2977.
  EXPECT_EQ(session.screen().line(1), "line 2977");
  EXPECT_EQ(session.screen().line(24), "line 3000");
  EXPECT_EQ(session.screen().line(25), "");
}

TEST(PtySession, ReportsTheCursorPosition) {
  struct Case {
    const char* script;
    CursorPosition expected;
  };
  // Positions count from 1: three characters from the home position leave the cursor in column 4,
  // and one printed in column 7 leaves it in column 8.
  const Case cases[] = {
      {"printf abc", {1, 4}},
      {"printf '\\033[3;7Hx'", {3, 8}},
      {"printf '\\033[25;80H'", {25, 80}},
      // A full line leaves the wrap pending; the cursor shows on the last column.
      {"printf '\\033[10;1H%080d' 0", {10, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    PtySession session(shell(c.script));
    runToEnd(session);
    EXPECT_EQ(session.screen().cursor(), c.expected);
  }
}

TEST(PtySession, RecordsCursorVisibilityAndShape) {
  struct Case {
    const char* script;
    bool visible;
    CursorShape shape;
    bool blinking;
  };
  // The first row pins the model's defaults. In the "q" sequences used here, 2, 4 and 6 are steady
  // shapes and 3 blinks; 0 goes back to the blinking block, even after another shape was set.
  const Case cases[] = {
      {"true", true, CursorShape::Block, true},
      {"printf '\\033[?25l'", false, CursorShape::Block, true},
      {"printf '\\033[?25l\\033[?25h'", true, CursorShape::Block, true},
      {"printf '\\033[2 q'", true, CursorShape::Block, false},
      {"printf '\\033[3 q'", true, CursorShape::Underline, true},
      {"printf '\\033[4 q'", true, CursorShape::Underline, false},
      {"printf '\\033[6 q'", true, CursorShape::Bar, false},
      {"printf '\\033[4 q\\033[0 q'", true, CursorShape::Block, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    PtySession session(shell(c.script));
    runToEnd(session);
    EXPECT_EQ(session.screen().cursorVisible(), c.visible);
    EXPECT_EQ(session.screen().cursorShape(), c.shape);
    EXPECT_EQ(session.screen().cursorBlinking(), c.blinking);
  }
}

TEST(PtySession, ReadsBackCellColours) {
  // "grey" fills columns 1 to 4 and " plain " columns 5 to 11, so X stands in column 12. The last
  // digit of each colour code is the palette index: 37 gives 7, 42 gives 2.
  PtySession session(
      shell("printf '\\033[37;40mgrey\\033[0m plain \\033[31;42mX\\033[0m\\n"
            "\\033[37;40m\\033[J'"));
  runToEnd(session);
  const VtermScreen& screen = session.screen();
  for (int column : {1, 4}) {
    EXPECT_EQ(screen.foregroundIndex(1, column), 7) << column;
    EXPECT_EQ(screen.backgroundIndex(1, column), 0) << column;
  }
  // After a reset the cell has the terminal's default colours, which have no palette index.
  EXPECT_EQ(screen.foregroundIndex(1, 6), std::nullopt);
  EXPECT_EQ(screen.backgroundIndex(1, 6), std::nullopt);
  EXPECT_EQ(screen.foregroundIndex(1, 12), 1);
  EXPECT_EQ(screen.backgroundIndex(1, 12), 2);
  // Erasing fills with the current background.
  EXPECT_EQ(screen.backgroundIndex(25, 80), 0);
}

TEST(PtySession, CountsBells) {
  PtySession session(shell("printf 'a\\007b\\007\\007'"));
  runToEnd(session);
  EXPECT_EQ(session.screen().bellCount(), 3);
  EXPECT_EQ(session.screen().line(1), "ab");
}

TEST(PtySession, LogsEveryByteTheProgramWrote) {
  PtySession session(shell("printf '\\033[>1uab\\033[<u'"));
  runToEnd(session);
  // The log is kept apart from the screen model, so sequences that paint nothing still appear in
  // it byte for byte.
  EXPECT_EQ(session.output(), "\x1b[>1uab\x1b[<u");
}

TEST(PtySession, ReportsHowTheChildEnded) {
  struct Case {
    const char* script;
    ExitStatus expected;
  };
  const Case cases[] = {
      {"true", exitedWith(0)},
      {"exit 3", exitedWith(3)},
      {"kill -TERM $$", killedBy(SIGTERM)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    PtySession session(shell(c.script));
    EXPECT_EQ(session.waitExit(), c.expected);
    EXPECT_TRUE(session.exited());
  }
}

TEST(PtySession, WaitExitGivesUpOnARunningChildWhichKillEnds) {
  // exec lets sleep take over the shell's pid, the one that kill() signals.
  PtySession session(shell("exec sleep 30"));
  // A timeout leaves the child running and unreaped, so waitExit can be called again below.
  EXPECT_EQ(session.waitExit(100ms), std::nullopt);
  EXPECT_FALSE(session.exited());
  // SIGINT ends it only because the child starts with default dispositions.
  session.kill(SIGINT);
  EXPECT_EQ(session.waitExit(), killedBy(SIGINT));
}

TEST(PtySession, DestructorEndsTheChildAndWhatItLeftRunning) {
  pid_t child = 0;
  pid_t background = 0;
  auto start = std::chrono::steady_clock::now();
  {
    // The background process ignores SIGHUP, and exec keeps it ignored, so the hangup of the
    // closing terminal cannot be what ends it. It shares the child's process group, which the
    // destructor kills as a whole.
    PtySession session(shell("(trap '' HUP; exec sleep 30) & echo \"bg $!\"; exec sleep 30"));
    ASSERT_TRUE(session.waitForText("bg "));
    child = session.pid();
    background = std::stoi(session.screen().line(1).substr(3));
  }
  EXPECT_TRUE(endsSoon(child));
  EXPECT_TRUE(endsSoon(background));
  // Both sleeps last 30 seconds, so ending this early means they were killed and did not run out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST(PtySession, TypedBytesReachTheProgram) {
  // With echo on, the typed bytes would show on the screen by themselves; in canonical mode head
  // would wait for a line end that is not sent. "ready" is printed only after stty has made both
  // changes.
  PtySession session(
      shell("stty -echo -icanon; echo ready; x=$(head -c 3); printf 'typed %s' \"$x\""));
  ASSERT_TRUE(session.waitForText("ready"));
  session.send("abc");
  EXPECT_TRUE(session.waitForText("typed abc"));
  EXPECT_EQ(session.input(), "abc");
}

// The script reads its replies with a half-second inter-byte timeout and
// shows them with ESC as 'E'.
std::string showReplies(const char* queries) {
  // The settings must change before the queries go out, or the replies could be echoed or held
  // back until a line end. When no byte comes in time, the read returns nothing and head takes
  // that as the end of input. ESC must be replaced, or the terminal would act on the reply instead
  // of showing it.
  return std::string("stty raw -echo min 0 time 5; ") + queries +
         "; r=$(head -c 40 | tr '\\033' E); stty sane; printf '\\nreply=%s\\n' \"$r\"";
}

TEST(PtySession, WritesTheTerminalsRepliesBack) {
  PtySession session(shell(showReplies("printf '\\033[5;10H\\033[6n\\033[c'")));
  EXPECT_TRUE(session.waitForText("reply=E[5;10RE[?1;2c"));
  EXPECT_NE(session.output().find("\x1b[6n\x1b[c"), std::string::npos);
  // The test typed nothing, so the input log holds just the terminal's own replies, in the order
  // of the queries.
  EXPECT_EQ(session.input(), "\x1b[5;10R\x1b[?1;2c");
}

TEST(PtySession, AnswersTheKeyboardQueryOnlyWhenAskedAndBeforeLaterReplies) {
  struct Case {
    const char* queries;
    bool answer;
    const char* expected;
  };
  // In the third case the pause splits the query over two reads. The second chunk starts at offset
  // 3, and the search steps back three bytes, one less than the query's length, so it begins at 0
  // and finds the whole query.
  const Case cases[] = {
      {"printf '\\033[?u\\033[c'", false, "reply=E[?1;2c"},
      {"printf '\\033[?u\\033[c'", true, "reply=E[?0uE[?1;2c"},
      {"printf '\\033[?'; sleep 0.2; printf 'u\\033[c'", true, "reply=E[?0uE[?1;2c"},
      {"printf '\\033[?u\\033[?u'", true, "reply=E[?0uE[?0u"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queries);
    PtyOptions options = shell(showReplies(c.queries));
    options.answerKeyboardQuery = c.answer;
    PtySession session(options);
    ASSERT_TRUE(session.waitForText("reply="));
    EXPECT_EQ(session.screen().line(2), c.expected);
  }
}

TEST(PtySession, StdinFromAFileLeavesTheTerminalAsDevTty) {
  testing::TempFolder dir;
  // The marker "pipe" is printed for any standard input that is not a terminal, here a file.
  PtyOptions options = shell(
      "read line; printf 'got %s|' \"$line\"; [ -t 0 ] || printf 'pipe|'; "
      "printf tty >/dev/tty");
  options.stdinSource = StdinSource::File;
  options.stdinFile = dir.write("input.txt", "hello\n");
  PtySession session(options);
  runToEnd(session);
  EXPECT_EQ(session.screen().line(1), "got hello|pipe|tty");
}

TEST(PtySession, StdinFromAPipeEndsWhenClosed) {
  PtyOptions options = shell("[ -t 0 ] || echo not-a-tty; cat; printf eof");
  options.stdinSource = StdinSource::Pipe;
  PtySession session(options);
  // Returns only once every byte is in the pipe, so closeStdin, which discards what is still
  // queued, loses nothing here.
  session.writeStdin("abc\n");
  ASSERT_TRUE(session.waitForText("abc"));
  // cat has copied the line but sees no end of input while the session holds the pipe open.
  EXPECT_FALSE(session.exited());
  session.closeStdin();
  runToEnd(session);
  EXPECT_EQ(session.screen().line(1), "not-a-tty");
  EXPECT_EQ(session.screen().line(2), "abc");
  EXPECT_EQ(session.screen().line(3), "eof");
}

TEST(PtySession, StdoutToAFileWhileTheTerminalStaysDevTty) {
  testing::TempFolder dir;
  PtyOptions options = shell("cat; [ -t 1 ] || printf 'file|' >/dev/tty; printf tty >&2");
  options.stdinSource = StdinSource::File;
  options.stdinFile = dir.write("input.txt", "to the file\n");
  options.stdoutFile = dir.path() / "output.txt";
  PtySession session(options);
  runToEnd(session);
  EXPECT_EQ(session.screen().line(1), "file|tty");
  EXPECT_EQ(testing::readFile(dir.file("output.txt")), "to the file\n");
}

TEST(PtySession, SetsDirectoryEnvironmentTermAndSize) {
  testing::TempFolder dir;
  // LINES and COLUMNS are printed right behind TERM, so an inherited LINES would show as 99; when
  // both are empty, the blank left over is trimmed.
  PtyOptions options = shell(
      "[ \"$(pwd -P)\" = \"$EXPECTED\" ] && echo in-dir; echo \"$TERM $LINES$COLUMNS\"; stty size");
  options.workingDirectory = dir.path();
  options.environment = {{"EXPECTED", dir.path().string()}};
  options.rows = 10;
  options.columns = 40;
  ::setenv("LINES", "99", 1);
  // The child gets its environment while the constructor runs, so LINES needs to be set for this
  // one statement only.
  PtySession session(options);
  ::unsetenv("LINES");
  runToEnd(session);
  EXPECT_EQ(session.screen().text(), "in-dir\nxterm-256color\n10 40\n\n\n\n\n\n\n");
}

TEST(PtySession, TheTestMayChooseAnotherTerm) {
  // The count shows that TERM was replaced and not passed a second time.
  PtyOptions options = shell("echo \"$TERM\"; env | grep -c '^TERM='");
  options.environment = {{"TERM", "linux"}};
  PtySession session(options);
  runToEnd(session);
  EXPECT_EQ(session.screen().line(1), "linux");
  EXPECT_EQ(session.screen().line(2), "1");
}

TEST(PtySession, ShowsWhatTheTerminalHeldBeforeTheProgram) {
  PtyOptions options = shell("printf new");
  // "old" fills columns 5 to 7 of row 3, so the program's first character lands in column 8.
  options.screenBefore = "\x1b[3;5Hold";
  PtySession session(options);
  runToEnd(session);
  EXPECT_EQ(session.screen().line(3), "    oldnew");
}

TEST(PtySession, FailsToStartWithTheReason) {
  struct Case {
    PtyOptions options;
    const char* reason;
  };
  PtyOptions missingProgram;
  missingProgram.program = "/nonexistent/program";
  PtyOptions badDirectory = shell("true");
  badDirectory.workingDirectory = "/nonexistent/directory";
  PtyOptions badStdin = shell("true");
  badStdin.stdinSource = StdinSource::File;
  badStdin.stdinFile = "/nonexistent/input";
  const Case cases[] = {
      {missingProgram, "execve: No such file"},
      {badDirectory, "chdir: No such file"},
      {badStdin, "cannot open /nonexistent/input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    try {
      // The child is started in the constructor's initialiser list, so a failure surfaces here as
      // an exception.
      PtySession session(c.options);
      ADD_FAILURE() << "started";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
}

TEST(PtySession, FailedWaitShowsTheScreenAndStopsOnceTheProgramHasEnded) {
  // This variable hides the helper function of the same name within the test.
  PtySession ended(shell("printf 'only this'"));
  auto start = std::chrono::steady_clock::now();
  ::testing::AssertionResult result = ended.waitForText("never");
  EXPECT_FALSE(result);
  // Well under the default timeout of five seconds, so the wait must have stopped because the
  // program ended.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_NE(std::string(result.message()).find("ended without \"never\" on the screen"),
            std::string::npos)
      << result.message();
  EXPECT_NE(std::string(result.message()).find(" 1|only this\n"), std::string::npos)
      << result.message();

  // The sleeping process keeps the terminal open, so this wait runs to its deadline.
  PtySession running(shell("printf still; exec sleep 30"));
  result = running.waitForText("never", 200ms);
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("timed out after 200 ms"), std::string::npos)
      << result.message();
  EXPECT_NE(std::string(result.message()).find(" 1|still\n"), std::string::npos)
      << result.message();
}

TEST(PtySession, KeepsTheTerminalSettingsOfBeforeAndAfter) {
  PtySession raw(shell("stty raw -echo"));
  // The status is recorded only when a wait reaps the child, so this throws even if the script has
  // already finished.
  EXPECT_THROW(raw.termiosAfterExit(), std::logic_error);
  runToEnd(raw);
  const termios before = raw.initialTermios();
  const termios after = raw.termiosAfterExit();
  EXPECT_TRUE(before.c_lflag & ECHO);
  EXPECT_TRUE(before.c_lflag & ICANON);
  EXPECT_FALSE(after.c_lflag & ECHO);
  EXPECT_FALSE(after.c_lflag & ICANON);
  EXPECT_FALSE(after.c_oflag & OPOST);

  // min and time are stored among the control characters, so the comparison covers c_cc as well as
  // the flags.
  PtySession restored(shell("saved=$(stty -g); stty raw -echo min 0 time 3; stty \"$saved\""));
  runToEnd(restored);
  EXPECT_TRUE(sameSettings(restored.initialTermios(), restored.termiosAfterExit()));
  // Guards the check above: sameSettings must also be able to tell two settings apart.
  EXPECT_FALSE(sameSettings(before, after));
}

}  // namespace
}  // namespace pelmora::e2e
