/*
 * Runs LineEditor, which turns keys into one reply line, on scripted keys and a fake display, and
 * checks the reply, the beeps and the screen. The fixture's edit() writes a prompt, hooks the key
 * source so that each wait records the cursor, and returns the finished reply. A table of key
 * cases covers single keys and the two typing modes; separate tests cover the length limit, keys
 * arriving together, wrapping, breaks and ended input. The blind tests send the same bytes one at
 * a time and as one run, and compare the outcomes.
 */
#include "console/line_editor.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

#include "failure/run_time_failure.hpp"
#include "support/fake_platform.hpp"
#include "support/scripted_keys.hpp"

namespace pelmora {
namespace {

using testing::FakeDisplay;
using testing::ScriptedKeys;

Key C(std::uint8_t c, std::uint8_t mods = Mod::None) {
  return Key::charKey(c, mods);
}
Key N(KeyCode code, std::uint8_t mods = Mod::None) {
  return Key::namedKey(code, mods);
}

class LineEditorTest : public ::testing::Test {
 protected:
  // Edits with the keys given; what the screen showed at the last wait for a
  // key (before Enter) is kept.
  EditedReply edit(int promptLength = 0) {
    screen.clear();
    screen.writeText(std::string(static_cast<std::size_t>(promptLength), '>'));
    // Columns count from 1, so behind a prompt of 10 characters the reply begins in column 11, and
    // a cursor in column 13 is at index 2.
    promptColumn = promptLength + 1;
    // Every wait overwrites the record, so what stays is the state after all keys but the last.
    // Looking at the display once edit() is back would be too late, as ending a reply can move the
    // cursor.
    keys.onWait = [this] {
      shape = display.shape();
      cursorLine = display.cursorLine();
      cursorColumn = display.cursorColumn();
    };
    LineEditor editor(keys, screen, true, [this] { ++beeps; });
    return editor.edit();
  }
  // The cursor index at the last wait, for a reply on the first line.
  int cursorIndex() const { return cursorColumn - promptColumn; }

  FakeDisplay display;
  Screen screen{display};
  ScriptedKeys keys;
  int beeps = 0;
  CursorShape shape = CursorShape::Hidden;
  int cursorLine = 0;
  int cursorColumn = 0;
  int promptColumn = 1;
};

struct KeyCase {
  const char* name;
  std::string typed;      // typed first, one key at a time
  std::vector<Key> then;  // then these keys
  std::string line;       // the reply line afterwards
  int cursor;             // its cursor index
  CursorShape mode;       // Underline: overwrite, Block: insert
  int beeps;
};

class EditingKeys : public LineEditorTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EditingKeys, ActOnTheLineAndTheMode) {
  const KeyCase& k = GetParam();
  keys.add(k.typed);
  for (const Key& key : k.then) keys.add(key);
  keys.add(C('\r'));
  const EditedReply reply = edit();
  EXPECT_EQ(reply.end, ReplyEnd::Enter);
  EXPECT_EQ(reply.line, k.line);
  EXPECT_EQ(cursorIndex(), k.cursor);
  EXPECT_EQ(shape, k.mode);
  EXPECT_EQ(beeps, k.beeps);
  // The display gives its lines without trailing blanks, so the expected text loses them too: "ab
  // " is compared as "ab". For an empty line the search gives npos, npos + 1 wraps to 0, and
  // erasing from 0 is still valid.
  std::string shown = k.line;
  shown.erase(shown.find_last_not_of(' ') + 1);
  EXPECT_EQ(display.line(1), shown);
}

constexpr auto Over = CursorShape::Underline;
constexpr auto Ins = CursorShape::Block;
const Key Home = N(KeyCode::Home);
const Key Left = N(KeyCode::Left);
const Key Right = N(KeyCode::Right);
const Key Insert = N(KeyCode::Ins);

// Each row starts in overwrite mode with the cursor behind the typed text. Moving the cursor ends
// insert mode, while typing, Tab, Backspace and Del keep it, so rows that need insert mode in
// mid-line press Insert after Home. Tab stops are multiples of 8: from index 5 three blanks are
// written, from index 8 eight. Code 0xE9 separates words as a blank does, so Ctrl-B from index 5
// stops at 3, on the c. RefusedKeysBeep expects 21 beeps, one for each key after Insert.
INSTANTIATE_TEST_SUITE_P(
    Rows, EditingKeys,
    ::testing::Values(
        KeyCase{"OverwriteReplaces", "abc", {Home, C('X')}, "Xbc", 1, Over, 0},
        KeyCase{"InsertMovesTheRestRight", "abc", {Home, Insert, C('X')}, "Xabc", 1, Ins, 0},
        KeyCase{"InsTogglesBack", "ab", {Insert, Insert}, "ab", 2, Over, 0},
        KeyCase{"CtrlRTogglesInsert", "ab", {C(18)}, "ab", 2, Ins, 0},
        KeyCase{"EscErasesAndLeavesInsert", "abc", {Insert, C(27)}, "", 0, Over, 0},
        KeyCase{"CtrlUErases", "abc", {C(21)}, "", 0, Over, 0},
        KeyCase{"CtrlEndErasesToTheEnd",
                "abcdef",
                {Home, Right, Right, N(KeyCode::End, Mod::Ctrl)},
                "ab",
                2,
                Over,
                0},
        KeyCase{"CtrlEErasesToTheEnd", "abcdef", {Insert, Home, Right, C(5)}, "a", 1, Over, 0},
        KeyCase{"CtrlHIsBackspace", "abc", {C(8)}, "ab", 2, Over, 0},
        KeyCase{"BackspaceKeepsInsert", "abc", {Insert, N(KeyCode::Backspace)}, "ab", 2, Ins, 0},
        KeyCase{"BackspaceOnEmptyLine", "", {C(8)}, "", 0, Over, 0},
        KeyCase{"DelUnderTheCursor", "abc", {Home, Insert, N(KeyCode::Del)}, "bc", 0, Ins, 0},
        KeyCase{"DelAtTheEndDoesNothing", "abc", {N(KeyCode::Del)}, "abc", 3, Over, 0},
        KeyCase{"LeftLeavesInsert", "abc", {Insert, Left}, "abc", 2, Over, 0},
        KeyCase{"CtrlBracketIsLeft", "abc", {C(29), C(29)}, "abc", 1, Over, 0},
        KeyCase{"LeftAtZeroStays", "ab", {Home, Left}, "ab", 0, Over, 0},
        KeyCase{"RightMoves", "abc", {Home, Right}, "abc", 1, Over, 0},
        KeyCase{"RightAtTheEndTypesABlank", "ab", {Insert, Right}, "ab ", 3, Over, 0},
        KeyCase{"CtrlBackslashIsRight", "ab", {C(28)}, "ab ", 3, Over, 0},
        KeyCase{"HomeAndCtrlK", "abc", {Insert, C(11)}, "abc", 0, Over, 0},
        KeyCase{"EndAndCtrlN", "abc", {Home, Insert, C(14)}, "abc", 3, Over, 0},
        KeyCase{"EndKey", "abc", {Home, N(KeyCode::End)}, "abc", 3, Over, 0},
        KeyCase{"CtrlLeftToPreviousWord",
                "abc def",
                {Insert, N(KeyCode::Left, Mod::Ctrl)},
                "abc def",
                4,
                Over,
                0},
        KeyCase{"CtrlBToPreviousWordTwice", "abc def", {C(2), C(2)}, "abc def", 0, Over, 0},
        KeyCase{"CtrlRightFromOne",
                "abc def",
                {Home, Right, N(KeyCode::Right, Mod::Ctrl)},
                "abc def",
                4,
                Over,
                0},
        KeyCase{"CtrlFFromFiveToTheEnd",
                "abc def",
                {Home, Right, Right, Right, Right, Right, C(6)},
                "abc def",
                7,
                Over,
                0},
        KeyCase{"WordsSkipCodesAbove127",
                "ab\xe9"
                "cd",
                {C(2)},
                "ab\xe9"
                "cd",
                3,
                Over,
                0},
        KeyCase{"TabAtFiveWritesThree", "abcde", {C(9)}, "abcde   ", 8, Over, 0},
        KeyCase{"TabAtEightWritesEight", "abcdefgh", {C(9)}, "abcdefgh        ", 16, Over, 0},
        KeyCase{"TabInsertsInInsertMode", "ab", {Home, Insert, C(9)}, "        ab", 8, Ins, 0},
        KeyCase{
            "TabOverwritesInOverwriteMode", "abcdefghij", {Home, C(9)}, "        ij", 8, Over, 0},
        KeyCase{"CtrlJLeavesInsert", "ab", {Insert, C(10)}, "ab", 2, Over, 0},
        KeyCase{"CtrlEnterLeavesInsert",
                "ab",
                {Insert, N(KeyCode::Enter, Mod::Ctrl)},
                "ab",
                2,
                Over,
                0},
        KeyCase{"RefusedKeysBeep",
                "ab",
                {Insert,
                 N(KeyCode::Up),
                 N(KeyCode::Down),
                 N(KeyCode::PgUp),
                 N(KeyCode::PgDn),
                 N(KeyCode::Home, Mod::Ctrl),
                 N(KeyCode::PgUp, Mod::Ctrl),
                 N(KeyCode::PgDn, Mod::Ctrl),
                 N(KeyCode::Tab, Mod::Shift),
                 C(0),
                 C('a', Mod::Alt),
                 C('7', Mod::Alt),
                 C('-', Mod::Alt),
                 C('=', Mod::Alt),
                 C(7),
                 C(12),
                 C(30),
                 C(31),
                 N(KeyCode::F1, Mod::Shift),
                 N(KeyCode::F12, Mod::Ctrl),
                 N(KeyCode::F5, Mod::Alt),
                 N(KeyCode::Unrepresentable)},
                "ab",
                2,
                Ins,
                21},
        KeyCase{"IgnoredKeysDoNothing",
                "ab",
                {Insert, N(KeyCode::F1), N(KeyCode::F12), N(KeyCode::Unknown),
                 N(KeyCode::Modifier, Mod::Shift), C('.', Mod::Alt), N(KeyCode::Left, Mod::Shift),
                 N(KeyCode::Break)},
                "ab",
                2,
                Ins,
                0},
        KeyCase{"ControlCharactersThatTypeThemselves",
                "",
                {C(1), C(4), C(15), C(16), C(17), C(19), C(22), C(23), C(24), C(25), C(26), C(127)},
                "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a\x7f",
                12,
                Over,
                0},
        KeyCase{
            "CtrlBackspaceTypes127", "a", {N(KeyCode::Backspace, Mod::Ctrl)}, "a\x7f", 2, Over, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// With the cursor at index 0 in insert mode, the b would push the line to 256 characters. It is
// refused with one beep and the line stays as it was.
TEST_F(LineEditorTest, InInsertModeAFullLineRefusesACharacter) {
  keys.add(std::string(255, 'a'));
  keys.add(Home);
  keys.add(Insert);
  keys.add("b");
  keys.add(C('\r'));
  const EditedReply reply = edit();
  EXPECT_EQ(reply.line, std::string(255, 'a'));
  EXPECT_EQ(beeps, 1);
}

// Replacing a character does not lengthen the line, so the b goes in at index 0. After End the
// cursor is behind the last character, where the c would be the 256th, and that one beeps.
TEST_F(LineEditorTest, InOverwriteModeAFullLineStillTakesReplacements) {
  keys.add(std::string(255, 'a'));
  keys.add(Home);
  keys.add("b");
  keys.add(N(KeyCode::End));
  keys.add("c");
  keys.add(C('\r'));
  const EditedReply reply = edit();
  EXPECT_EQ(reply.line, "b" + std::string(254, 'a'));
  EXPECT_EQ(beeps, 1);
}

// 250 + 10 would make 260, above the limit of 255, so not even the five characters there was room
// for go in, and the group costs one beep, not ten. The z comes by itself and fits as the 251st.
TEST_F(LineEditorTest, TypedAheadGroupThatDoesNotFitIsDroppedWhole) {
  keys.add(std::string(250, 'a'));
  keys.add("bcdefghijk", true);  // ten keys arriving together
  keys.add("z");
  keys.add(C('\r'));
  const EditedReply reply = edit();
  EXPECT_EQ(reply.line, std::string(250, 'a') + "z");
  EXPECT_EQ(beeps, 1);
}

// The first group would make 240 + 16 = 256, one too many; the second starts from 240 again and
// ends at 244. The single beep is for the dropped group.
TEST_F(LineEditorTest, TypedAheadCharactersGoInSixteenAtATime) {
  keys.add(std::string(240, 'a'));
  // Twenty arriving together: a group of 16 that would pass the limit and
  // is dropped, then a group of 4 that fits.
  keys.add(std::string(20, 'b'), true);
  keys.add(C('\r'));
  EXPECT_EQ(edit().line, std::string(240, 'a') + std::string(4, 'b'));
  EXPECT_EQ(beeps, 1);
}

// The next tab stop after index 250 is 256, so Tab needs six blanks and would pass the limit of
// 255 by one. The five that would fit are not written either.
TEST_F(LineEditorTest, TabThatDoesNotFitBeepsAndWritesNothing) {
  keys.add(std::string(250, 'a'));
  keys.add(C(9));
  keys.add(C('\r'));
  EXPECT_EQ(edit().line, std::string(250, 'a'));
  EXPECT_EQ(beeps, 1);
}

TEST_F(LineEditorTest, CtrlTShowsAndHidesTheKeyLabelsLeavingTheReplyAlone) {
  keys.add("abc");
  keys.add(Left);
  keys.add(C(20));
  keys.add(C('\r'));
  const EditedReply reply = edit();
  EXPECT_EQ(reply.line, "abc");
  EXPECT_EQ(cursorIndex(), 2);
  EXPECT_EQ(display.line(25).substr(0, 10), "1       2 ");
  EXPECT_TRUE(screen.keyLabelsShown());

  keys = ScriptedKeys();
  keys.add(C(20));
  keys.add(C('\r'));
  edit();
  EXPECT_EQ(display.line(25), "");
}

// Behind the prompt the reply covers columns 11 to 16, and cdef needs only 11 to 14. Columns 15
// and 16 have to be blanked, or the old e and f would still be seen.
TEST_F(LineEditorTest, ShorterLineBlanksWhatItLost) {
  keys.add("abcdef");
  keys.add(Home);
  keys.add(N(KeyCode::Del));
  keys.add(N(KeyCode::Del));
  keys.add(C('\r'));
  edit(10);
  EXPECT_EQ(display.line(1), ">>>>>>>>>>cdef");
}

TEST_F(LineEditorTest, ReplyEndingAtTheRightEdgeShowsTheCursorOnTheNextLine) {
  keys.add("0123456789");
  keys.add(C('\r'));
  edit(70);
  EXPECT_EQ(display.line(1), std::string(70, '>') + "0123456789");
  EXPECT_EQ(cursorLine, 2);
  EXPECT_EQ(cursorColumn, 1);
  EXPECT_EQ(display.line(2), "");
}

TEST_F(LineEditorTest, LongReplyWrapsAndScrollsTheScrollAreaOnly) {
  screen.clear();
  display.write(25, 1, "keep", TextAttribute);
  for (int i = 0; i < 23; ++i) screen.printLine("row");
  keys.add(std::string(100, 'x'));
  keys.add(C(2));  // back to the start of the word, on the line above
  keys.add(C('\r'));
  keys.onWait = [this] {
    cursorLine = display.cursorLine();
    cursorColumn = display.cursorColumn();
  };
  LineEditor editor(keys, screen, true, [this] { ++beeps; });
  EXPECT_EQ(editor.edit().line, std::string(100, 'x'));
  EXPECT_EQ(display.line(23), std::string(80, 'x'));
  EXPECT_EQ(display.line(24), std::string(20, 'x'));
  EXPECT_EQ(display.line(25), "keep");
  EXPECT_EQ(cursorLine, 23);
  EXPECT_EQ(cursorColumn, 1);
}

// x and y are still waiting as a group when Ctrl-C is met. They go in first, over a and b, and
// then the cursor moves from index 2 to the end of the line, which is column 4.
TEST_F(LineEditorTest, BreakPutsThePendingGroupInAndEndsAtTheEndOfTheLine) {
  keys.add("abc");
  keys.add(Home);
  keys.add("xy", true);
  keys.add(C(3), true);
  const EditedReply reply = edit();
  EXPECT_EQ(reply.end, ReplyEnd::Break);
  EXPECT_EQ(reply.line, "xyc");
  EXPECT_EQ(screen.column(), 4);
}

TEST_F(LineEditorTest, CtrlBreakIsTheBreakToo) {
  keys.add("a");
  keys.add(BreakKeystroke);
  EXPECT_EQ(edit().end, ReplyEnd::Break);
}

TEST_F(LineEditorTest, InputThatEndsFirstIsAFailureWithTheCursorAtTheEnd) {
  keys.add("abc");
  keys.add(Home);
  try {
    edit();
    FAIL() << "no failure";
  } catch (const RunTimeFailure& failure) {
    EXPECT_EQ(failure.kind(), FailureKind::InputPastEnd);
  }
  EXPECT_EQ(screen.column(), 4);
}

TEST_F(LineEditorTest, WithoutEchoTheScreenStaysAsItWas) {
  screen.clear();
  screen.writeText("prompt? ");
  keys.add("abc\b");
  keys.add(C('\r'));
  LineEditor editor(keys, screen, false, [this] { ++beeps; });
  EXPECT_EQ(editor.edit().line, "ab");
  EXPECT_EQ(display.line(1), "prompt?");
  EXPECT_EQ(screen.column(), 9);
}

// Redirected input edited blind: bytes read ahead, each waited for on its
// own or, when `offered`, all of them there at once as one run.
class ReadAheadBytes : public KeySource {
 public:
  ReadAheadBytes(const std::string& bytes, bool offered) : offered_(offered) {
    for (char c : bytes) keys_.push_back(Key::charKey(static_cast<std::uint8_t>(c)));
  }
  // Gives all unread keys when they are offered, otherwise just the one waited for. take() sets
  // waited_ back to 0, so in the second case nothing is available until the next wait(). The min
  // keeps first() within the span at the end of input, where wait() has set waited_ to 1 with no
  // key left.
  std::span<const Key> available() override {
    ++calls;
    const std::span<const Key> left = std::span<const Key>(keys_).subspan(at_);
    return offered_ ? left : left.first(std::min<std::size_t>(waited_, left.size()));
  }
  void take(std::size_t count) override {
    at_ += count;
    waited_ = 0;
  }
  bool wait() override {
    ++calls;
    waited_ = 1;
    return at_ < keys_.size();
  }
  bool readAhead() const override { return true; }
  std::size_t left() const { return keys_.size() - at_; }

  int calls = 0;

 private:
  std::vector<Key> keys_;
  bool offered_;
  std::size_t at_ = 0;
  std::size_t waited_ = 0;
};

struct BlindRun {
  std::optional<EditedReply> reply;
  bool inputPastEnd = false;
  int beeps = 0;
  std::string screenLine25;
  std::size_t left = 0;
  int calls = 0;
};

// Each run gets its own screen, key source and editor, so nothing carries over between the two
// being compared. A failure leaves reply empty, and inputPastEnd tells whether it was of that
// kind.
BlindRun editBlind(const std::string& bytes, bool offered) {
  FakeDisplay display;
  Screen screen{display};
  ReadAheadBytes keys(bytes, offered);
  BlindRun run;
  LineEditor editor(keys, screen, false, [&run] { ++run.beeps; });
  try {
    run.reply = editor.edit();
  } catch (const RunTimeFailure& failure) {
    run.inputPastEnd = failure.kind() == FailureKind::InputPastEnd;
  }
  run.screenLine25 = display.line(25);
  run.left = keys.left();
  run.calls = keys.calls;
  return run;
}

// Taken as a run, the bytes do exactly what they do one key at a time:
// the same line, the same end, the same beeps, the same screen, and the
// bytes after the end are left for the next reply.
TEST(BlindRunOfBytes, DoesWhatTheKeysDoOneByOne) {
  // Some literals are cut in two because a hex escape takes in every hex digit that follows:
  // without the cut, the d, e and f after \x1b would belong to the escape. The case with a zero
  // byte is given its length, 7, as the string would otherwise end there.
  const std::string cases[] = {
      "map.pud\r3\r",
      "x" + std::string(300, '\b') + "MAP.PUD\r",
      std::string(300, 'a') + "\r",                  // past the limit: beeps, groups dropped
      std::string(250, 'a') + "\x12" + "bcdefgh\r",  // insert mode past the limit
      "ab\tc\x0b\x12xy\x0e\x05\x7f\r",               // tab, home, insert, end, erase to end, DEL
      "abc\x1b"
      "def\x15gh\x02\x06\x1c\x1d\x0a\r",        // Esc, Ctrl-U, word moves, right, left
      std::string("\a\x0c\x1e\x1f\x00z\r", 7),  // refused keys beep
      "ab\x14"
      "cd\r",  // Ctrl-T shows the key labels
      "abc\x03"
      "def\r",           // the break
      "no end",          // input ends first
      "\xe9\xff\x80\r",  // bytes above ASCII
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    const BlindRun one = editBlind(bytes, false);
    const BlindRun run = editBlind(bytes, true);
    ASSERT_EQ(one.reply.has_value(), run.reply.has_value());
    if (one.reply) {
      EXPECT_EQ(run.reply->end, one.reply->end);
      EXPECT_EQ(run.reply->line, one.reply->line);
    }
    EXPECT_EQ(run.inputPastEnd, one.inputPastEnd);
    EXPECT_EQ(run.beeps, one.beeps);
    EXPECT_EQ(run.screenLine25, one.screenLine25);
    EXPECT_EQ(run.left, one.left);
  }
}

// A long typed-ahead input costs no call into the source for each byte.
TEST(BlindRunOfBytes, IsTakenWithoutACallForEachByte) {
  // Taken one at a time, this input would cost more than 10,000 waits; as a run it has to be done
  // in two calls that count. The four bytes of "rest", behind the Enter, stay untaken.
  const BlindRun run = editBlind("x" + std::string(10'000, '\b') + "MAP.PUD\rrest", true);
  ASSERT_TRUE(run.reply.has_value());
  EXPECT_EQ(run.reply->line, "MAP.PUD");
  EXPECT_EQ(run.left, 4u);
  EXPECT_LE(run.calls, 2);
}

// On a screen too small for the reply, its first cells scroll away: the
// cursor on one of them is hidden, not shown over a cell of another, and
// shows again once its own cell is on the screen.
TEST(SmallScreen, CursorOnACellThatScrolledAwayIsHidden) {
  FakeDisplay display(20, 4);
  Screen screen(display);
  ScriptedKeys keys;
  CursorShape atHome = CursorShape::Block;
  CursorShape atEnd = CursorShape::Hidden;
  int waits = 0;
  // The 21 characters of prompt and these 70 need 91 cells, five lines of 20 columns on a screen
  // of four. Index 0 of the reply lies on the second of those five lines.
  keys.add(std::string(70, 'a'));
  keys.add(Home);
  keys.add(N(KeyCode::End));
  keys.add(C('\r'));
  keys.onWait = [&] {
    ++waits;
    // The first wait comes before the first key, so wait 72 follows the 70 characters and Home,
    // and wait 73 follows End.
    if (waits == 72) atHome = display.shape();
    if (waits == 73) atEnd = display.shape();
  };
  screen.writeText("What is your choice? ");
  LineEditor editor(keys, screen, true, [] {});
  editor.edit();
  EXPECT_EQ(atHome, CursorShape::Hidden);
  EXPECT_EQ(atEnd, CursorShape::Underline);
}

}  // namespace
}  // namespace pelmora
