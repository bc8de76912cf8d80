#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key.hpp"
#include "platform/keyboard.hpp"

namespace pelmora {

// An answer of the terminal to a query that the program sent; these arrive
// among the keys and must never be taken for typing.
struct TerminalReply {
  enum class Kind : std::uint8_t {
    KeyboardFlags,     // CSI ? flags u: the progressive keyboard protocol is there
    DeviceAttributes,  // CSI ? ... c: the answer to the primary device attributes query
    CursorPosition,    // CSI row ; column R
    CursorStyle,       // DCS 1 $ r style SP q ST: the cursor style in force
    Other,             // any other private answer, ignored
  };
  Kind kind = Kind::Other;
  int flags = 0;   // for KeyboardFlags
  int row = 0;     // for CursorPosition, counted from 1
  int column = 0;  // for CursorPosition, counted from 1
  int style = 0;   // for CursorStyle, as DECSCUSR numbers it

  friend bool operator==(const TerminalReply&, const TerminalReply&) = default;
};

// What the terminal's input decodes to: a keystroke or a reply, never both.
struct DecodedInput {
  std::optional<Key> key;
  std::optional<TerminalReply> reply;

  // Not explicit: a key or a reply is an input wherever one is expected.
  DecodedInput(Key k) : key(k) {}
  DecodedInput(TerminalReply r) : reply(r) {}

  friend bool operator==(const DecodedInput&, const DecodedInput&) = default;
};

// What one piece of input stands for; empty when it is dropped (a key release,
// a paste marker).
using InputEvents = std::vector<DecodedInput>;

// Turns the bytes that a terminal sends into keystrokes and replies. It has
// no clock and reads nothing itself: the keyboard feeds it bytes with the
// time they arrived, and asks for events with the present time, so that the
// decoding is the same on every run.
class KeyDecoder {
 public:
  // How long the bytes of one sequence may lag behind each other. A terminal
  // writes a whole sequence at once, so its bytes arrive together, even over
  // a network link in all but bad cases; people cannot press two keys within
  // 50 ms on purpose, so an ESC with nothing after it for that long is the
  // Esc key. Longer would make Esc feel slow, shorter would split sequences
  // on a loaded remote link.
  static constexpr Nanos SequenceTimeout = 50'000'000;

  // `eraseCharacter` is the terminal's erase character: 8 when Backspace
  // sends ^H; any other value means that it sends DEL (127).
  explicit KeyDecoder(std::uint8_t eraseCharacter = 127);

  void feed(std::string_view bytes, Nanos now);

  // The next event, if the bytes so far hold one at `now`.
  std::optional<DecodedInput> next(Nanos now);

  // When next() will have an event without further bytes: the time of the
  // last arrival when one is ready already, the end of the timeout when only
  // an unfinished sequence waits, nothing when nothing waits.
  std::optional<Nanos> deadline() const;

  // Whether a cursor position report is awaited; CSI row ; column R is that
  // report only then, and Shift-F3 otherwise. Receiving the report ends the
  // wait.
  void expectCursorReport(bool expected);
  // Whether an answer in a device control string may come: ESC P starts
  // one then, and is Alt-P otherwise.
  void expectDeviceString(bool expected) { deviceStringExpected_ = expected; }

  // Forgets bytes and events not yet taken.
  void clear();

 private:
  std::string_view undecoded() const;
  void consume(std::size_t length);
  void take(InputEvents events);

  std::uint8_t eraseCharacter_;
  bool cursorReportExpected_ = false;
  bool deviceStringExpected_ = false;
  std::string bytes_;
  std::size_t head_ = 0;  // bytes_ before it are decoded
  // Offsets into bytes_ where bytes arrived after a pause longer than
  // SequenceTimeout: no unit reaches across them.
  std::vector<std::size_t> pauses_;
  Nanos lastArrival_ = 0;
  std::deque<DecodedInput> events_;
};

}  // namespace pelmora
