// Printing and replies when standard input or output is not the console.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console_fixture.hpp"
#include "failure/run_time_failure.hpp"

namespace pelmora {
namespace {

using testing::ProcessExit;

class RedirectedOutput : public testing::ConsoleTest {
 protected:
  RedirectedOutput() : ConsoleTest(80, 25, {.output = true}) {}
};

// A whole screen reaches a pipe in one write, by the time the program waits.
TEST_F(RedirectedOutput, PrintedLinesGoOutTogetherBeforeEachWaitAndClearsAddNothing) {
  console.printLine("first");
  console.clearScreen();
  console.printLine("second");
  EXPECT_TRUE(fake.streams.writes.empty());
  console.pause(1);
  console.printLine("third");
  typeSlowly("2\r");
  EXPECT_EQ(reply("What is your choice", PromptForm::Question), "2");
  EXPECT_EQ(fake.streams.writes,
            (std::vector<std::string>{"first\r\nsecond\r\n", "third\r\nWhat is your choice? "}));
  EXPECT_EQ(fake.display.text(), "2");
}

TEST_F(RedirectedOutput, FitRuleCountsTheStreamColumn) {
  console.writeText(std::string(70, 'p'));
  console.printLine(std::string(11, 'x'));  // 11 > 80 - 71 + 1: a new line first
  console.writeText(std::string(70, 'p'));
  console.printLine(std::string(10, 'y'));  // fits exactly; the stream never wraps
  console.pause(1);                         // what is gathered goes out
  EXPECT_EQ(fake.streams.output, std::string(70, 'p') + "\r\n" + std::string(11, 'x') + "\r\n" +
                                     std::string(70, 'p') + std::string(10, 'y') + "\r\n");
}

// A prompt longer than the screen is wide leaves the stream column past the
// width: there is no room left at all, and the next printed line starts on a
// line of its own, while an empty one just ends the line.
class NarrowRedirectedOutput : public testing::ConsoleTest {
 protected:
  NarrowRedirectedOutput() : ConsoleTest(20, 25, {.output = true}) {}
};

TEST_F(NarrowRedirectedOutput, FitRuleHasNoRoomPastTheWidth) {
  const std::string prompt = "Enter the name of the PUD file to change: ";
  console.writeText(prompt);
  console.printLine("An error");
  console.writeText(prompt);
  console.printLine("");
  console.pause(1);  // what is gathered goes out
  EXPECT_EQ(fake.streams.output, prompt + "\r\nAn error\r\n" + prompt + "\r\n");
}

TEST_F(RedirectedOutput, PromptIsOutBeforeTheReplyIsTypedAndTheReplyFollowsIt) {
  typeSlowly("2\r");
  EXPECT_EQ(reply("What is your choice", PromptForm::Question), "2");
  // Its own write, made before any key was read.
  EXPECT_EQ(fake.streams.writes.front(), "What is your choice? ");
  console.pause(1);
  EXPECT_EQ(fake.streams.output, "What is your choice? 2\r\n");
  // The display still echoes what is typed.
  EXPECT_EQ(fake.display.text(), "2");
}

class RedirectedInput : public testing::ConsoleTest {
 protected:
  RedirectedInput() : ConsoleTest(80, 25, {.input = true, .output = true}) {}
  std::string replyFrom(std::string bytes) {
    fake.streams.input = std::move(bytes);
    return reply("? ", PromptForm::Plain);
  }
};

TEST_F(RedirectedInput, EachByteIsTheKeyOfItsCharacter) {
  struct Case {
    std::string bytes;
    std::string reply;
  };
  const std::vector<Case> cases = {
      {"12\r", "12"},
      {"1\n2\r", "12"},   // 10 does nothing
      {"13\b4\r", "14"},  // 8 deletes left
      {"abc\x1b"
       "9\r",
       "9"},               // 27 erases the line
      {"\x7f\r", "\x7f"},  // 127 is a character
  };
  for (const Case& c : cases) {
    fake.streams.output.clear();
    fake.streams.inputRead = 0;
    EXPECT_EQ(replyFrom(c.bytes), c.reply) << c.bytes;
  }
  EXPECT_EQ(fake.display.text(), "") << "nothing is echoed when neither stream is the console";
}

// Replies typed ahead: no reader waits for their prompts, which go out
// together with the rest by the next wait.
TEST_F(RedirectedInput, PromptsOfRepliesThatHaveComeAlreadyGoOutTogether) {
  fake.streams.input = "1\r2\r";
  EXPECT_EQ(reply("First", PromptForm::Question), "1");
  EXPECT_EQ(reply("Second", PromptForm::Question), "2");
  EXPECT_TRUE(fake.streams.writes.empty());
  console.pause(1);
  EXPECT_EQ(fake.streams.writes, std::vector<std::string>{"First? 1\r\nSecond? 2\r\n"});
}

TEST_F(RedirectedInput, RefusedKeyWritesTheBellToTheOutput) {
  EXPECT_EQ(replyFrom("1\a2\r"), "12");  // Ctrl-G is refused with a beep
  console.pause(1);
  EXPECT_EQ(fake.streams.output, "? \a12\r\n");
  EXPECT_EQ(fake.display.bells(), 0);
}

// Input that never ends a reply keeps being refused once the line is full
// (one bell for each group of keys that does not fit); the bells go out as
// they come, in writes of bounded size, rather than piling up until the reply
// ends.
TEST_F(RedirectedInput, EndlessRefusedKeysAreWrittenAsTheyComeInBoundedWrites) {
  constexpr std::size_t Refused = 100'000;
  const std::string line(255, 'x');
  EXPECT_EQ(replyFrom(line + std::string(Refused, 'x') + "\r"), line);
  console.pause(1);  // the rest of what is gathered goes out
  std::size_t largest = 0;
  for (const std::string& write : fake.streams.writes) largest = std::max(largest, write.size());
  EXPECT_LE(largest, StreamOutput::Capacity);
  const std::string& out = fake.streams.output;
  EXPECT_EQ(static_cast<std::size_t>(std::count(out.begin(), out.end(), '\a')),
            Refused / KeyGroupSize);
  EXPECT_TRUE(out.starts_with("? \a") && out.ends_with("\a" + line + "\r\n"));
}

TEST_F(RedirectedInput, EndOfInputInsideAReplyIsAFailure) {
  fake.streams.input = "1\r2";
  EXPECT_EQ(reply(), "1");
  try {
    reply();
    ADD_FAILURE() << "the reply was returned";
  } catch (const RunTimeFailure& failure) {
    EXPECT_EQ(failure.kind(), FailureKind::InputPastEnd);
  }
}

TEST_F(RedirectedInput, ByteThreeIsTheBreak) {
  fake.streams.input = "12\x03";
  try {
    reply("choice? ", PromptForm::Plain);
    ADD_FAILURE() << "the reply was returned";
  } catch (const ProcessExit& exit) {
    EXPECT_EQ(exit.status, 130);
  }
  EXPECT_EQ(fake.streams.output, "choice? *Break*");
}

// Bytes read ahead are carried out a run at a time; a break on the keyboard
// is taken before the run, and every reply goes on where the last one ended.
TEST_F(RedirectedInput, ABreakOnTheKeyboardComesBeforeTheBytesReadAhead) {
  fake.streams.input = "12\r";
  fake.keyboard.press(BreakKeystroke);
  try {
    reply("choice? ", PromptForm::Plain);
    ADD_FAILURE() << "the reply was returned";
  } catch (const ProcessExit& exit) {
    EXPECT_EQ(exit.status, 130);
  }
  EXPECT_EQ(fake.streams.output, "choice? *Break*");
}

// A pipe brings its bytes in pieces. A group of characters goes into the
// line whole however the pieces fall: here a group of 16 that would pass
// the limit is dropped whole, though its first 8 came with the read before.
TEST_F(RedirectedInput, AGroupSplitBetweenTwoReadsIsStillOneGroup) {
  fake.streams.readSize = 248;
  const std::string line(240, 'a');
  EXPECT_EQ(replyFrom(line + "bcdefghijklmnopq\r"), line);
  console.pause(1);
  EXPECT_EQ(fake.streams.output, "? \a" + line + "\r\n");
}

TEST_F(RedirectedInput, EachReplyTakesExactlyItsBytes) {
  fake.streams.input = "1\r22\r\r333\r";
  EXPECT_EQ(reply(), "1");
  EXPECT_EQ(fake.streams.inputRead, 2u);
  EXPECT_EQ(reply(), "22");
  EXPECT_EQ(reply(), "");
  EXPECT_EQ(reply(), "333");
  EXPECT_TRUE(fake.streams.inputEnded());
}

// Standard input redirected, with the console still there as the display.
class EchoedRedirectedInput : public testing::ConsoleTest {
 protected:
  EchoedRedirectedInput() : ConsoleTest(80, 25, {.input = true}) {}
};

// Redirected input cannot tell a pipe that is slow to come from one that
// is full: echoed, each key is shown before the next is carried out, even
// when they were all read together.
TEST_F(EchoedRedirectedInput, EachKeyIsShownBeforeTheNext) {
  fake.streams.input = "abcdef\r";
  const int before = fake.display.flushes();
  EXPECT_EQ(reply(), "abcdef");
  EXPECT_GE(fake.display.flushes() - before, 7);
  EXPECT_EQ(fake.display.line(1), "abcdef");
}

}  // namespace
}  // namespace pelmora
