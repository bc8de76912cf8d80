// Standard input and output redirected to files and pipes, with the
// terminal still there as the display.

#include <gtest/gtest.h>

#include <string>

#include "e2e/program_fixture.hpp"

namespace pelmora::e2e {
namespace {

// Compared byte for byte with the redirected output, so the line ends are spelt out as CR LF. Its
// length also tells a test when the whole menu has arrived.
const std::string MenuText =
    "Pelmora v1.0\r\n"
    "Written by the Pelmora developers\r\n"
    "Copyright (c) 2026 the Pelmora developers.  All rights reserved.\r\n"
    "\r\n"
    "Main Menu\r\n"
    "\r\n"
    "(1) Change Terrain Type\r\n"
    "(2) Quit Program\r\n"
    "\r\n";

TEST_F(ProgramTest, OutputToAFileGetsEveryLineWhileTheTerminalEchoesTheReply) {
  PtyOptions o = options();
  o.stdoutFile = folder.path() / "out.txt";
  start(o);
  // The menu never shows on the screen here, so the condition reads the file again between pumps.
  // The prompt may already follow the menu, hence "at least" this size.
  ASSERT_TRUE(session->waitFor([&] { return readFile(o.stdoutFile).size() >= MenuText.size(); },
                               "the menu in the file"));
  session->send("2");
  // Enter is held back until the echo has been seen, so the program cannot end before the digit is
  // on the screen.
  ASSERT_TRUE(session->waitForText("2"));
  session->send("\r");
  expectCleanEnd(exitedWith(0));
  EXPECT_EQ(readFile(o.stdoutFile), MenuText + "What is your choice? 2\r\n");
  // The prompt went to the file, which leaves the echoed digit alone on the first row.
  EXPECT_EQ(screen().line(1), "2");
}

TEST_F(ProgramTest, InputFromAFileQuits) {
  PtyOptions o = options();
  o.stdinSource = StdinSource::File;
  o.stdinFile = folder.write("in.txt", "2\r\n");
  start(o);
  expectCleanEnd(exitedWith(0));
  // The menu takes nine rows, so the prompt follows on row 10, with the reply from the file shown
  // behind it.
  EXPECT_EQ(screen().line(10), "What is your choice? 2");
}

// A script that feeds the replies needs nothing from the terminal: it is
// asked nothing, and a terminal slow to answer cannot hold the script up.
TEST_F(ProgramTest, InputFromAFileAsksTheTerminalNothing) {
  PtyOptions o = options();
  o.stdinSource = StdinSource::File;
  // The named file does not exist, so the program gets past both questions and then ends with
  // status 1.
  o.stdinFile = folder.write("in.txt", "1\r\nmissing.pud\r\n");
  start(o);
  expectCleanEnd(exitedWith(1));
  // Searches the raw log because a query leaves no mark on the screen.
  EXPECT_EQ(session->output().find("\x1b[c"), std::string::npos);
  EXPECT_EQ(session->output().find("\x1b[?u"), std::string::npos);
}

TEST_F(ProgramTest, InputThatEndsInsideAReplyReachesTheErrorTrap) {
  copyMap("farscape.pud", "map.pud");
  PtyOptions o = options();
  o.stdinSource = StdinSource::File;
  // No line end follows the name, so the input runs out in the middle of the second reply.
  o.stdinFile = folder.write("in.txt", "1\r\nmap.pud");
  start(o);
  expectCleanEnd(exitedWith(1));
  EXPECT_EQ(screen().line(1), "An error has occured.  Please consult PELMORA.TXT for more");
  EXPECT_EQ(screen().line(2), "information on how to resolve this problem.");
}

// `printf '1\r\nmap.pud\r\n3\r\n' | pelmora > log.txt`: neither stream is
// the terminal, so the terminal is not the program's to use. What it showed
// before stays, nothing is sent to it, and its settings are never changed,
// not even while the program runs.
TEST_F(ProgramTest, PipedInputAndOutputToAFileLeaveTheTerminalAlone) {
  const auto map = copyMap("farscape.pud", "map.pud");
  std::string expected = readFile(map);
  expected[106] = 2;
  PtyOptions o = options();
  o.stdinSource = StdinSource::Pipe;
  o.stdoutFile = folder.path() / "out.txt";
  o.screenBefore = "earlier output\r\n$ ";
  start(o);
  session->writeStdin("1\r\n");
  ASSERT_TRUE(session->waitFor(
      [&] {
        return readFile(o.stdoutFile).ends_with("Enter the name of the PUD file to change: ");
      },
      "the file name's prompt in the file"));
  EXPECT_TRUE(sameSettings(session->initialTermios(), session->currentTermios()))
      << "the terminal's settings were changed while the program ran";
  session->writeStdin("map.pud\r\n3\r\n");
  session->closeStdin();
  expectCleanEnd(exitedWith(0));
  EXPECT_TRUE(readFile(map) == expected);
  EXPECT_EQ(readFile(o.stdoutFile), MenuText +
                                        "What is your choice? 1\r\n"
                                        "\r\n"
                                        "Enter the name of the PUD file to change: map.pud\r\n"
                                        "The current terrain type is Forest.\r\n"
                                        "\r\n"
                                        "Terrain List\r\n"
                                        "\r\n"
                                        "(1) Forest\r\n"
                                        "(2) Winter\r\n"
                                        "(3) Wasteland\r\n"
                                        "(4) Swampland\r\n"
                                        "\r\n"
                                        "What type of terrain do you want? 3\r\n"
                                        "\r\n"
                                        "Terrain successfully changed to Wasteland!\r\n");
  EXPECT_EQ(session->output(), "") << "sent to the terminal";
  EXPECT_EQ(screen().line(1), "earlier output");
  EXPECT_EQ(screen().line(2), "$");
  EXPECT_EQ(screen().cursor(), (CursorPosition{2, 3}));
}

}  // namespace
}  // namespace pelmora::e2e
