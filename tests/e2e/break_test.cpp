// Ctrl-C at every prompt and during the pause.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "e2e/program_fixture.hpp"

namespace pelmora::e2e {
namespace {

using namespace std::chrono_literals;

struct PromptCase {
  const char* name;
  int steps;           // how far into the dialogue the break comes
  int line;            // where the prompt stands
  const char* prompt;  // the prompt line as it shows, before "*Break*"
};

// Runs the same break at three depths of the dialogue. Each step answers one more prompt and waits
// for the next, so the break cannot arrive before the prompt it is meant for.
class BreakAtPrompt : public ProgramTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(BreakAtPrompt, EndsWithBreakAndAKeyWaitLeavingTheMapAlone) {
  const auto map = copyMap("farscape.pud", "map.pud");
  const std::string before = readFile(map);
  start();
  ASSERT_TRUE(waitForPrompt("What is your choice? "));
  // The steps add up: a case with steps 2 passes through this block as well as the next one.
  if (GetParam().steps >= 1) {
    session->send("1\r");
    ASSERT_TRUE(waitForPrompt("Enter the name of the PUD file to change: "));
  }
  if (GetParam().steps >= 2) {
    session->send("map.pud\r");
    ASSERT_TRUE(waitForPrompt("What type of terrain do you want? "));
  }
  // The two letters are an unfinished reply. They must stay on the screen with "*Break*" right
  // behind them.
  session->send("ab\x03");
  ASSERT_TRUE(session->waitForText("Hit any key to return to system"));
  EXPECT_EQ(screen().line(GetParam().line), std::string(GetParam().prompt) + "ab*Break*");
  EXPECT_EQ(screen().line(GetParam().line + 1), "Hit any key to return to system");
  // Time in which no key is sent. The program must still be running afterwards, which shows that
  // it really waits for a key and does not just print the message.
  session->pumpFor(400ms);
  ASSERT_FALSE(session->exited());
  session->send("\r");
  // 130 is the shell convention for an end by interrupt: 128 plus 2, the number of SIGINT.
  expectCleanEnd(exitedWith(130));
  EXPECT_TRUE(readFile(map) == before);
}

INSTANTIATE_TEST_SUITE_P(
    EachPrompt, BreakAtPrompt,
    ::testing::Values(PromptCase{"Menu", 0, 10, "What is your choice? "},
                      PromptCase{"FileName", 1, 12, "Enter the name of the PUD file to change: "},
                      PromptCase{"Terrain", 2, 10, "What type of terrain do you want? "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, CtrlCDuringThePauseEndsItAndBreaksAtTheNextPrompt) {
  start();
  ASSERT_TRUE(waitForPrompt("What is your choice? "));
  session->send("x\r");
  ASSERT_TRUE(session->waitForText("Invalid option!"));
  // The message appears before the pause begins. Waiting for the program to sleep makes sure the
  // key arrives during the pause.
  ASSERT_TRUE(waitUntilAsleep());
  const auto sent = std::chrono::steady_clock::now();
  session->send("\x03");
  // The limit of one second is shorter than the pause, so a pause that ran its full length would
  // fail here.
  ASSERT_TRUE(session->waitForText("Hit any key to return to system", 1s));
  EXPECT_LT(std::chrono::steady_clock::now() - sent, 1s) << "the pause went on";
  EXPECT_EQ(screen().line(1), "Pelmora v1.0");
  EXPECT_EQ(screen().line(10), "What is your choice? *Break*");
  session->pumpFor(400ms);
  session->send(" ");
  expectCleanEnd(exitedWith(130));
}

// The break key empties what was typed ahead: the "2" and Enter queued
// behind the invalid reply are never read, so the program breaks rather
// than quits.
TEST_F(ProgramTest, BreakKeyDuringThePauseDropsTheKeysTypedAhead) {
  start();
  ASSERT_TRUE(waitForPrompt("What is your choice? "));
  session->send("x\r2\r");
  ASSERT_TRUE(session->waitForText("Invalid option!"));
  // Sent as a signal, since a Ctrl-C character would queue up behind the "2" and Enter.
  session->kill(SIGINT);
  ASSERT_TRUE(session->waitForText("Hit any key to return to system"));
  EXPECT_EQ(screen().line(10), "What is your choice? *Break*");
  session->pumpFor(400ms);
  session->send(" ");
  expectCleanEnd(exitedWith(130));
}

TEST_F(ProgramTest, BreakWithOutputRedirectedEndsWithoutAKeyWait) {
  PtyOptions o = options();
  o.stdoutFile = folder.path() / "out.txt";
  start(o);
  // With output going to a file, the prompt has to be awaited there and not on the terminal.
  ASSERT_TRUE(session->waitFor([&] { return readFile(o.stdoutFile).ends_with("choice? "); },
                               "the prompt in the file"));
  session->send("1\x03");
  // No key is sent after the break, so reaching the exit at all shows that there was no key wait.
  expectCleanEnd(exitedWith(130));
  // The typed "1" does not appear in the file between the prompt and "*Break*".
  EXPECT_TRUE(readFile(o.stdoutFile).ends_with("What is your choice? *Break*"));
  EXPECT_EQ(screen().text().find("Hit any key"), std::string::npos);
}

}  // namespace
}  // namespace pelmora::e2e
