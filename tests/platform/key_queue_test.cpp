/*
 * Checks that the queue gives keys back first in, first out, that a break keystroke overtakes what
 * was waiting, and that taking from an empty queue gives nullopt.
 */
#include "platform/key_queue.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

TEST(KeyQueue, GivesKeysBackInTheOrderTheyWerePressed) {
  KeyQueue queue;
  EXPECT_TRUE(queue.empty());
  queue.push(Key::charKey('a'));
  queue.push(Key::namedKey(KeyCode::Up));
  EXPECT_FALSE(queue.empty());
  EXPECT_EQ(queue.take(), Key::charKey('a'));
  EXPECT_EQ(queue.take(), Key::namedKey(KeyCode::Up));
  EXPECT_EQ(queue.take(), std::nullopt);
  EXPECT_TRUE(queue.empty());
}

TEST(KeyQueue, TheBreakKeyComesBeforeWhatWasTypedAheadOfIt) {
  KeyQueue queue;
  queue.push(Key::charKey('a'));
  queue.push(Key::charKey('b'));
  queue.push(BreakKeystroke);
  queue.push(Key::charKey('c'));
  EXPECT_EQ(queue.take(), BreakKeystroke);
  // 'a' and 'b' were dropped by the break, not put behind it, so only 'c', pushed afterwards, is
  // left.
  EXPECT_EQ(queue.take(), Key::charKey('c'));
  EXPECT_EQ(queue.take(), std::nullopt);
}

TEST(KeyQueue, ClearForgetsEveryKey) {
  KeyQueue queue;
  queue.push(Key::charKey('a'));
  queue.clear();
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(queue.take(), std::nullopt);
}

}  // namespace
}  // namespace pelmora
