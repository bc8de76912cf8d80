/*
 * Follows a reply through the whole console: the prompt is shown, the keys are edited into a line,
 * and the line is taken apart, with the prompt repeated when the line is refused. Tests queue the
 * keys first with the shared fixture's typeSlowly() or the fake keyboard, and reply() then reads
 * them. The value returned is compared with what the fake display shows and how often it rang.
 */
#include <gtest/gtest.h>

#include "console/line_editor.hpp"
#include "console_fixture.hpp"

namespace pelmora {
namespace {

using ReadReply = testing::ConsoleTest;

TEST_F(ReadReply, QuestionFormAddsQuestionMarkAndBlank) {
  typeSlowly("1\r");
  EXPECT_EQ(reply("What is your choice", PromptForm::Question), "1");
  EXPECT_EQ(fake.display.line(1), "What is your choice? 1");
  EXPECT_EQ(fake.display.cursorLine(), 2);
  EXPECT_EQ(fake.display.cursorColumn(), 1);
}

TEST_F(ReadReply, PlainFormShowsThePromptUnchanged) {
  typeSlowly("map.pud\r");
  EXPECT_EQ(reply("Enter the name of the PUD file to change: "), "map.pud");
  EXPECT_EQ(fake.display.line(1), "Enter the name of the PUD file to change: map.pud");
}

TEST_F(ReadReply, EmptyPromptInQuestionFormStillWritesTheQuestionMark) {
  typeSlowly("\r");
  EXPECT_EQ(reply("", PromptForm::Question), "");
  EXPECT_EQ(fake.display.line(1), "?");
}

TEST_F(ReadReply, RefusedReplyIsAskedForAgainBelowRedoFromStart) {
  // The comma outside quotes gets the first line refused, so the prompt is written again and the
  // second line read. Its outer blanks and quotes stay on the screen but are not part of the
  // value.
  typeSlowly("1,2\r \"1\" \r");
  EXPECT_EQ(reply("What is your choice", PromptForm::Question), "1");
  EXPECT_EQ(fake.display.text(),
            "What is your choice? 1,2\n"
            "\n"
            "Redo from start\n"
            "What is your choice?  \"1\"");
}

TEST_F(ReadReply, BackspaceDeletesLeftAndAtIndexZeroTheFirstCharacter) {
  typeSlowly("abc\b\bX\r");
  EXPECT_EQ(reply(), "aX");
  // Home puts the cursor at index 0; Backspace there takes the first character.
  typeSlowly("xyz");
  pressSlowly(Key::namedKey(KeyCode::Home));
  typeSlowly("\b\r");
  EXPECT_EQ(reply(), "yz");
  typeSlowly("\b\r");
  EXPECT_EQ(reply(), "");
  EXPECT_EQ(fake.display.bells(), 0);
}

// Keys typed ahead are carried out one after the other and drawn together;
// typed one at a time, each is shown as it comes.
TEST_F(ReadReply, KeysTypedAheadAreDrawnTogether) {
  fake.keyboard.type("abcdef\r");
  const int beforeTogether = fake.display.flushes();
  EXPECT_EQ(reply(), "abcdef");
  const int together = fake.display.flushes() - beforeTogether;
  typeSlowly("abcdef\r");
  const int beforeOneByOne = fake.display.flushes();
  EXPECT_EQ(reply(), "abcdef");
  const int oneByOne = fake.display.flushes() - beforeOneByOne;
  // Six letters and Enter make seven keys: typed ahead they cost two flushes at most, typed slowly
  // at least one each.
  EXPECT_LE(together, 2);
  EXPECT_GE(oneByOne, 7);
  EXPECT_EQ(fake.display.text(), "abcdef\nabcdef");
}

TEST_F(ReadReply, The256thCharacterIsRefusedWithABeep) {
  typeSlowly(std::string(256, 'a') + "\r");
  EXPECT_EQ(reply(), std::string(255, 'a'));
  EXPECT_EQ(fake.display.bells(), 1);
}

TEST_F(ReadReply, KeyThatEndedAPauseStartsTheNextReply) {
  fake.keyboard.press(Key::charKey('2'), 1'000'000);
  // Enter comes at 5 s, long after a two-second pause would have run out. The 2 comes at 1 ms,
  // ends the pause and stays queued as the first key of the reply.
  fake.keyboard.press(Key::charKey('\r'), 5'000'000'000);
  console.pause(2);
  EXPECT_EQ(reply("What is your choice", PromptForm::Question), "2");
}

TEST_F(ReadReply, ControlCharactersAreKeptAsCodes) {
  typeSlowly(std::string("\x01\x7f\xe9\r"));
  EXPECT_EQ(reply(), std::string("\x01\x7f\xe9"));
  EXPECT_EQ(fake.display.line(1), std::string("\x01\x7f\xe9"));
}

}  // namespace
}  // namespace pelmora
