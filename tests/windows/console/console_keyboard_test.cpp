/*
 * Puts hand-made key records into the input of a real console and checks what ConsoleKeyboard
 * makes of them: what ends a wait, what is queued as a key, and how the console's modes change and
 * come back. The fixture runs this same program again as a process that only sleeps, to have a
 * console whose input it can open. Each test builds its keyboard on that handle, with the
 * fixture's clock and events.
 */
#include "platform/windows/console_keyboard.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "console_session.hpp"
#include "platform/windows/windows_system.hpp"
#include "support/temp_folder.hpp"

namespace pelmora {
namespace {

using namespace std::chrono_literals;

constexpr Nanos Milli = 1'000'000;

// Stands still in a console of its own, reading nothing from it.
TEST(Idle, DISABLED_StandStill) {
  std::this_thread::sleep_for(60s);
}

INPUT_RECORD key(bool down, WORD virtualKey, wchar_t character, DWORD modifiers = 0,
                 WORD repeat = 1) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = repeat;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  record.Event.KeyEvent.dwControlKeyState = modifiers;
  return record;
}

// The keyboard on the input of a real console, fed with key records.
class ConsoleKeyboardTest : public ::testing::Test {
 protected:
  ConsoleKeyboardTest() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    session = std::make_unique<testing::ConsoleSession>(
        L"\"" + std::wstring(self) +
            L"\" --gtest_also_run_disabled_tests --gtest_filter=Idle.DISABLED_StandStill",
        folder.path());
    // CONIN$ means the console this process is attached to at the moment of the call, so the
    // session has to come first.
    input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
    GetConsoleMode(input, &found);
  }
  ~ConsoleKeyboardTest() override { CloseHandle(input); }

  void send(const INPUT_RECORD& record) {
    DWORD written = 0;
    WriteConsoleInputW(input, &record, 1, &written);
  }
  void press(WORD virtualKey, wchar_t character, DWORD modifiers = 0) {
    send(key(true, virtualKey, character, modifiers));
    send(key(false, virtualKey, character, modifiers));
  }

  // Declared before the session and so destroyed after it, as the session is started in this
  // folder.
  testing::TempFolder folder;
  std::unique_ptr<testing::ConsoleSession> session;
  HANDLE input = INVALID_HANDLE_VALUE;
  DWORD found = 0;
  PerformanceClock clock;
  ControlEvents events;
};

TEST_F(ConsoleKeyboardTest, KeysTypedBeforeAWaitNeitherEndItNorGetLost) {
  ConsoleKeyboard keyboard(input, clock, events);
  press('X', L'x');
  const Nanos start = clock.now();
  // The key was queued before the wait began, so the wait runs to its deadline; the check below
  // allows 10 ms of slack.
  EXPECT_FALSE(keyboard.waitForPress(start + 200 * Milli));
  EXPECT_GE(clock.now() - start, 190 * Milli);
  ASSERT_TRUE(keyboard.keyWaiting());
  EXPECT_EQ(keyboard.readKey(), Key::charKey('x'));
  EXPECT_FALSE(keyboard.keyWaiting());
}

TEST_F(ConsoleKeyboardTest, AModifierAloneEndsAWaitAndQueuesNothing) {
  ConsoleKeyboard keyboard(input, clock, events);
  // Sent 100 ms late, so that the wait is under way when the records arrive.
  std::thread later([this] {
    std::this_thread::sleep_for(100ms);
    send(key(true, VK_SHIFT, 0, SHIFT_PRESSED));
    send(key(false, VK_SHIFT, 0));
  });
  const Nanos start = clock.now();
  EXPECT_TRUE(keyboard.waitForPress(start + 3000 * Milli));
  // A wait that missed the modifier would last the full 3000 ms, so a bound of 2000 tells the two
  // apart.
  EXPECT_LT(clock.now() - start, 2000 * Milli);
  later.join();
  EXPECT_FALSE(keyboard.keyWaiting());
}

TEST_F(ConsoleKeyboardTest, RepeatsReleasesAndTheBreakKey) {
  ConsoleKeyboard keyboard(input, clock, events);
  send(key(true, 'A', L'a', 0, 3));
  send(key(false, 'A', L'a'));
  send(key(false, 'B', L'b'));  // a release alone is no key
  for (int i = 0; i < 3; ++i) EXPECT_EQ(keyboard.readKey(), Key::charKey('a'));
  EXPECT_FALSE(keyboard.keyWaiting());

  // The break key empties the queue before it queues its keystroke.
  press('C', 3, LEFT_CTRL_PRESSED);
  press('D', L'd');
  // Ctrl-C and d are still unread here, so of three presses one BreakKeystroke is left.
  press(VK_CANCEL, 3, RIGHT_CTRL_PRESSED);
  EXPECT_EQ(keyboard.readKey(), BreakKeystroke);
  EXPECT_FALSE(keyboard.keyWaiting());
}

TEST_F(ConsoleKeyboardTest, TheConsolesModesComeBack) {
  // Had line input been off from the start, finding it off under the keyboard would prove nothing.
  ASSERT_NE(found & ENABLE_LINE_INPUT, 0u);
  ConsoleKeyboard keyboard(input, clock, events);
  DWORD reading = 0;
  GetConsoleMode(input, &reading);
  EXPECT_EQ(reading & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT), 0u);
  keyboard.restore();
  DWORD after = 0;
  GetConsoleMode(input, &after);
  EXPECT_EQ(after, found);
}

}  // namespace
}  // namespace pelmora
