#include "platform/windows/console_display.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "console_session.hpp"
#include "support/temp_folder.hpp"

namespace pelmora {
namespace {

// The display drawn into a screen buffer of a real console, and read back
// cell by cell.
class ConsoleDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    buffer =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    ASSERT_NE(buffer, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetConsoleScreenBufferSize(buffer, COORD{80, 25}));
    SMALL_RECT window{0, 0, 79, 24};
    SetConsoleWindowInfo(buffer, TRUE, &window);
    CONSOLE_CURSOR_INFO cursor{25, TRUE};
    SetConsoleCursorInfo(buffer, &cursor);
  }
  void TearDown() override { CloseHandle(buffer); }

  // Line n (from 1): its characters and the attribute of its first cell.
  std::wstring line(int n) {
    CHAR_INFO cells[100];
    SMALL_RECT area{0, static_cast<SHORT>(n - 1), 99, static_cast<SHORT>(n - 1)};
    ReadConsoleOutputW(buffer, cells, COORD{100, 1}, COORD{0, 0}, &area);
    std::wstring text;
    const int width = area.Right - area.Left + 1;
    for (int i = 0; i < width; ++i) text += cells[i].Char.UnicodeChar;
    text.erase(text.find_last_not_of(L' ') + 1);
    return text;
  }
  WORD attribute(int n, int column) {
    WORD found = 0;
    DWORD read = 0;
    ReadConsoleOutputAttribute(
        buffer, &found, 1, COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(n - 1)}, &read);
    return found;
  }

  // Something that keeps a console of its own alive for the driver to use.
  testing::TempFolder folder;
  testing::ConsoleSession console{std::wstring(L"cmd.exe /k"), folder.path()};
  HANDLE buffer = INVALID_HANDLE_VALUE;
};

TEST_F(ConsoleDisplayTest, WritesGlyphsClearsAndScrollsCells) {
  ConsoleDisplay display(buffer);
  EXPECT_EQ(display.width(), 80);
  EXPECT_EQ(display.height(), 25);
  display.write(1, 1, "abc", 7);
  display.write(2, 78, "xyz", 7);
  display.write(3, 1, std::string("\x01\x03\x7f\xb0\xdb", 5), 7);  // smiley, heart, house, shades
  EXPECT_EQ(line(1), L"abc");
  EXPECT_EQ(line(2), std::wstring(77, L' ') + L"xyz");
  EXPECT_EQ(line(3), L"\u263a\u2665\u2302\u2591\u2588");
  EXPECT_EQ(attribute(1, 1), 7);

  display.clearLines(1, 25, 7);
  for (int n = 1; n <= 25; ++n) display.write(n, 1, "line " + std::to_string(n), 7);
  display.scrollUp(1, 24, 7);
  EXPECT_EQ(line(1), L"line 2");
  EXPECT_EQ(line(23), L"line 24");
  EXPECT_EQ(line(24), L"");
  EXPECT_EQ(line(25), L"line 25");  // outside the scrolled lines
  EXPECT_EQ(attribute(24, 1), 7);

  display.clearLines(1, 24, 7);
  for (int n = 1; n <= 24; ++n) EXPECT_EQ(line(n), L"") << n;
  EXPECT_EQ(line(25), L"line 25");
}

// A buffer wider than its window: the display is the window, and clearing
// it leaves what lies beside it.
TEST_F(ConsoleDisplayTest, ABufferWiderThanItsWindow) {
  ASSERT_TRUE(SetConsoleScreenBufferSize(buffer, COORD{100, 25}));
  SMALL_RECT window{0, 0, 79, 24};
  ASSERT_TRUE(SetConsoleWindowInfo(buffer, TRUE, &window));
  ConsoleDisplay display(buffer);
  EXPECT_EQ(display.width(), 80);
  CHAR_INFO beside[2] = {{{L'z'}, 7}, {{L'z'}, 7}};
  SMALL_RECT area{90, 0, 91, 0};
  WriteConsoleOutputW(buffer, beside, COORD{2, 1}, COORD{0, 0}, &area);
  for (int n = 1; n <= 24; ++n) display.write(n, 1, std::string(80, 'x'), 7);
  display.clearLines(1, 24, 7);
  EXPECT_EQ(line(1), std::wstring(90, L' ') + L"zz");
  for (int n = 2; n <= 24; ++n) EXPECT_EQ(line(n), L"") << n;
}

TEST_F(ConsoleDisplayTest, TheCursorGoesWhereItIsPutAndIsGivenBack) {
  ConsoleDisplay display(buffer);
  display.placeCursor(5, 81);  // past the end of a full line: shown on its last column
  display.setCursorShape(CursorShape::Block);
  display.flush();
  CONSOLE_SCREEN_BUFFER_INFO info;
  GetConsoleScreenBufferInfo(buffer, &info);
  EXPECT_EQ(info.dwCursorPosition.X, 79);
  EXPECT_EQ(info.dwCursorPosition.Y, 4);
  CONSOLE_CURSOR_INFO cursor;
  GetConsoleCursorInfo(buffer, &cursor);
  EXPECT_TRUE(cursor.bVisible);
  const DWORD block = cursor.dwSize;
  display.setCursorShape(CursorShape::Underline);
  display.flush();
  GetConsoleCursorInfo(buffer, &cursor);
  EXPECT_LT(cursor.dwSize, block);
  display.setCursorShape(CursorShape::Hidden);
  display.flush();
  GetConsoleCursorInfo(buffer, &cursor);
  EXPECT_FALSE(cursor.bVisible);

  display.restore();
  GetConsoleCursorInfo(buffer, &cursor);
  EXPECT_TRUE(cursor.bVisible);
  EXPECT_EQ(cursor.dwSize, 25u);
}

}  // namespace
}  // namespace pelmora
