/*
 * Ends a console on the fake platform in its various ways and checks the status, the text left
 * behind and that display and keyboard were given back. The fake process does not stop the test:
 * an end arrives as an exception, ProcessExit with a status or ProcessEndedAsAsked with a cause.
 * The helpers end() and causeOfEnd() catch these and return a value to compare. Keys are queued
 * with their times beforehand, since nobody can press one while an end is waiting.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "console_fixture.hpp"
#include "failure/run_time_failure.hpp"

namespace pelmora {
namespace {

using testing::ProcessEndedAsAsked;
using testing::ProcessExit;

class EndProgram : public testing::ConsoleTest {
 protected:
  // The redirection is handed up to the base because it must be set before the console is made
  // there.
  explicit EndProgram(testing::Redirection redirection = {}) : ConsoleTest(80, 25, redirection) {}
  // Gives the exit status. Only ProcessExit is caught, so an end of the other kind leaves here as
  // an exception and fails the test.
  int end(EndReason reason, std::string_view failure = {}) {
    try {
      console.endProgram(reason, failure);
    } catch (const ProcessExit& exit) {
      return exit.status;
    }
    ADD_FAILURE() << "endProgram returned";
    // Reached only after the failure is recorded; no test expects this value.
    return -1;
  }
  // How an end that was asked for from outside ended the process: as asked,
  // with the request's cause, or not (nothing).
  std::optional<EndRequest::Cause> causeOfEnd(const std::function<void()>& end) {
    try {
      end();
    } catch (const ProcessEndedAsAsked& ended) {
      return ended.cause;
    } catch (const ProcessExit& exit) {
      // An ordinary exit is a failure here, whatever its status; the empty result then matches no
      // cause either.
      ADD_FAILURE() << "ended with status " << exit.status;
    }
    return std::nullopt;
  }
};

TEST_F(EndProgram, NormalEndRunsTheStepsInOrderAndLeavesTheScreen) {
  std::string ran;
  console.addEndStep([&] { ran += "1"; });
  console.addEndStep([&] { ran += "2"; });
  console.printLine("last words");
  EXPECT_EQ(end(EndReason::Normal), 0);
  // Steps run in the order they were added.
  EXPECT_EQ(ran, "12");
  EXPECT_EQ(fake.display.text(), "last words");
  // Lines count from 1, and printLine has moved the cursor on to the second.
  EXPECT_EQ(fake.display.cursorLine(), 2);
  EXPECT_TRUE(fake.display.restored());
  EXPECT_TRUE(fake.keyboard.restored());
  EXPECT_TRUE(console.ending());
}

TEST_F(EndProgram, BreakWritesBreakAndWaitsForAKeyOnTheConsole) {
  console.writeText("What is your choice? 1");
  fake.keyboard.press(Key::charKey('q'), 0);            // typed ahead: discarded
  fake.keyboard.press(Key::charKey('x'), 100'000'000);  // during the delay: discarded
  // Pressed at two seconds, after the delay, so this is the key that ends the wait; the clock is
  // checked to stand at just that time.
  fake.keyboard.press(Key::charKey('y'), 2'000'000'000);
  // 130 is the shells' usual status for a program ended by Ctrl-C: 128 plus signal number 2.
  EXPECT_EQ(end(EndReason::Break), 130);
  EXPECT_EQ(fake.display.text(),
            "What is your choice? 1*Break*\n"
            "Hit any key to return to system");
  EXPECT_EQ(fake.display.cursorLine(), 3);
  EXPECT_EQ(fake.keyboard.keysLeft(), 0u);
  EXPECT_EQ(fake.clock.now(), 2'000'000'000);
}

TEST_F(EndProgram, FailureReportLine) {
  console.printLine("before");
  // Answers the key wait that follows the report.
  fake.keyboard.press(Key::charKey(' '), 1'000'000'000);
  EXPECT_EQ(end(EndReason::Failure, "File not found"), 1);
  EXPECT_EQ(fake.display.line(2), "");
  EXPECT_EQ(fake.display.line(3), "File not found in module PELMORA  at address 0000:0000");
  EXPECT_EQ(fake.display.line(5), "Hit any key to return to system");
}

TEST_F(EndProgram, FailingEndStepTurnsTheEndIntoAFailureEndAndTheRestStillRun) {
  bool laterRan = false;
  console.addEndStep([] { throw RunTimeFailure(FailureKind::DeviceIoError); });
  console.addEndStep([&] { laterRan = true; });
  // Needed although a normal end was asked for: the failing step turns it into one that waits for
  // a key.
  fake.keyboard.press(Key::charKey(' '), 1'000'000'000);
  EXPECT_EQ(end(EndReason::Normal), 1);
  EXPECT_TRUE(laterRan);
  EXPECT_EQ(fake.display.line(2), "Device I/O error in module PELMORA  at address 0000:0000");
}

// The error trap's end looks like the normal end: no report and no key
// wait; only its status tells of the failure.
TEST_F(EndProgram, TrappedFailureEndsAsTheNormalEndWithStatusOne) {
  console.printLine("the trap's message");
  try {
    console.endAfterTrappedFailure();
  } catch (const ProcessExit& exit) {
    EXPECT_EQ(exit.status, 1);
  }
  EXPECT_EQ(fake.display.text(), "the trap's message");
  EXPECT_TRUE(fake.display.restored());
  EXPECT_TRUE(fake.keyboard.restored());
}

// Asked from outside, the program gives the console back and then ends as
// asked, whichever end it was in: none of its own statuses is used.
TEST_F(EndProgram, RequestFromOutsideEndsAsAskedOnceTheConsoleIsBack) {
  // Both causes go through the same console, so the second request meets one that has already
  // ended and must still pass on its own cause.
  for (const EndRequest::Cause cause : {EndRequest::Cause::Terminate, EndRequest::Cause::HangUp}) {
    EXPECT_EQ(causeOfEnd([&] { console.endOnRequest(EndRequest{cause}); }), cause);
    EXPECT_TRUE(fake.display.restored());
    EXPECT_TRUE(fake.keyboard.restored());
  }
}

TEST_F(EndProgram, RequestDuringTheBreaksKeyWaitEndsAsAsked) {
  // No key is queued, so the break gets as far as waiting; the request thrown from there has to
  // win over the break's status 130.
  fake.keyboard.onWaitForPress = [] { throw EndRequest{EndRequest::Cause::HangUp}; };
  EXPECT_EQ(causeOfEnd([&] { console.endProgram(EndReason::Break); }), EndRequest::Cause::HangUp);
  EXPECT_TRUE(fake.keyboard.restored());
}

TEST_F(EndProgram, KeyLabelLineIsRemoved) {
  fake.keyboard.press(Key::charKey(20), 0);
  fake.keyboard.press(Key::charKey('\r'), 1);
  console.readReply("", PromptForm::Plain);
  // Shows that the label line really was on the screen's last line, without which the check after
  // the end would prove nothing.
  EXPECT_NE(fake.display.line(25), "");
  end(EndReason::Normal);
  EXPECT_EQ(fake.display.line(25), "");
}

// Only the output is redirected; the input is still the console.
class RedirectedEnd : public EndProgram {
 protected:
  RedirectedEnd() : EndProgram({.output = true}) {}
};

TEST_F(RedirectedEnd, BreakGoesToTheStreamWithoutAKeyWait) {
  console.writeText("choice? ");
  EXPECT_EQ(end(EndReason::Break), 130);
  // The text ends right after *Break*, with no line end and no request for a key. None is queued,
  // as none is waited for.
  EXPECT_EQ(fake.streams.output, "choice? *Break*");
}

TEST_F(RedirectedEnd, FailureReportIsFramedByCarriageReturnLineFeed) {
  EXPECT_EQ(end(EndReason::Failure, "Input past end"), 1);
  // The blank line and the key prompt of the console's report are both absent from the stream.
  EXPECT_EQ(fake.streams.output, "\r\nInput past end in module PELMORA  at address 0000:0000\r\n");
}

}  // namespace
}  // namespace pelmora
