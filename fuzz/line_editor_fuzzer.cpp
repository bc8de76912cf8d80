// The reply line editor fed any stream of keys (every key code, modifier and
// character, typed one by one or ahead), on a screen of any size that a
// terminal may have, after a prompt of any length.
//
// While it waits for each key: the cursor is inside the screen and above
// the key-label line, and stands at an index of the line from 0 to 255.
// When it ends: the line holds at most 255 characters, and only ones that a
// key can type; the screen shows it where it began; without echo the screen
// is as it was.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/line_editor.hpp"
#include "failure/run_time_failure.hpp"
#include "fuzz_check.hpp"
#include "support/fake_platform.hpp"
#include "support/scripted_keys.hpp"

namespace {

using namespace pelmora;
using testing::FakeDisplay;

using Entry = testing::ScriptedKeys::Entry;

// Modifiers on one key in four, so that plain keys, which edit, stay common.
std::uint8_t modifiersFrom(FuzzedDataProvider& input) {
  const auto b = input.ConsumeIntegral<std::uint8_t>();
  return b < 192 ? Mod::None : static_cast<std::uint8_t>(b & (Mod::Shift | Mod::Alt | Mod::Ctrl));
}

Key keyFrom(FuzzedDataProvider& input) {
  const int kind = input.ConsumeIntegralInRange(0, 9);
  if (kind < 6) {
    const auto c = input.ConsumeIntegral<std::uint8_t>();
    return Key::charKey(c, modifiersFrom(input));
  }
  if (kind < 9) {
    const auto code =
        static_cast<KeyCode>(input.ConsumeIntegralInRange(1, static_cast<int>(KeyCode::Unknown)));
    return Key::namedKey(code, modifiersFrom(input));
  }
  // Any combination at all, even ones no keyboard reports.
  Key key;
  key.code =
      static_cast<KeyCode>(input.ConsumeIntegralInRange(0, static_cast<int>(KeyCode::Unknown)));
  key.character = input.ConsumeIntegral<std::uint8_t>();
  key.modifiers = input.ConsumeIntegral<std::uint8_t>() & (Mod::Shift | Mod::Alt | Mod::Ctrl);
  return key;
}

std::vector<Entry> keysFrom(FuzzedDataProvider& input) {
  std::vector<Entry> keys;
  while (input.remaining_bytes() > 0) {
    if (input.ConsumeIntegralInRange(0, 15) == 0) {
      // A run of one key, as a held key or a paste gives: enough to reach
      // the end of the line.
      const Key key = keyFrom(input);
      const int times = input.ConsumeIntegralInRange(1, 96);
      const bool together = input.ConsumeBool();
      for (int i = 0; i < times; ++i) keys.push_back({key, together && i > 0});
    } else {
      const bool ahead = input.ConsumeBool();
      keys.push_back({keyFrom(input), ahead});
    }
  }
  return keys;
}

// Whether a character can be in the line: the control characters that are
// editing keys never type themselves.
bool typable(unsigned char c) {
  if (c >= 32) return true;
  switch (c) {
    case 1:
    case 4:
    case 15:
    case 16:
    case 17:
    case 19:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
      return true;
    default:
      return false;
  }
}

// The keys, with the checks made at each wait for a key.
class Harness : public testing::ScriptedKeys {
 public:
  Harness(FakeDisplay& display, Screen& screen, bool echo, std::vector<Entry> keys)
      : ScriptedKeys(std::move(keys)), display_(display), screen_(screen), echo_(echo) {
    onWait = [this] { checkWaitingCursor(); };
  }

  // The screen position of index `i` of the line, as the screen has moved.
  std::optional<std::pair<int, int>> positionOf(std::size_t i) const {
    if (!origin_) return std::nullopt;
    const long moved = screen_.scrolls() - origin_->scrolls;
    const long offset = origin_->column - 1 + static_cast<long>(i);
    const long line = origin_->line - moved + offset / screen_.width();
    return std::pair<int, int>{static_cast<int>(line),
                               static_cast<int>(offset % screen_.width() + 1)};
  }

 private:
  void checkWaitingCursor() {
    FUZZ_CHECK(screen_.line() >= 1 && screen_.line() <= screen_.height());
    FUZZ_CHECK(screen_.column() >= 1 && screen_.column() <= screen_.width() + 1);
    if (!echo_) return;
    const int line = display_.cursorLine();
    const int column = display_.cursorColumn();
    // A cursor after the last column is shown at the start of the next line.
    FUZZ_CHECK(line >= 1 && line <= screen_.scrollBottom());
    FUZZ_CHECK(column >= 1 && column <= screen_.width());
    if (!origin_) {
      // At the first wait the line is empty: the cursor shows where it begins.
      origin_ = Origin{line, column, screen_.scrolls()};
      return;
    }
    // Once the start of the line has scrolled off the screen, the cursor
    // cannot be followed back to an index.
    if (positionOf(0)->first < 1) return;
    const long moved = screen_.scrolls() - origin_->scrolls;
    const long index = (line - origin_->line + moved) * screen_.width() + column - origin_->column;
    FUZZ_CHECK(index >= 0 && index <= static_cast<long>(MaxReplyLength));
  }

  struct Origin {
    int line;
    int column;
    long scrolls;
  };

  FakeDisplay& display_;
  Screen& screen_;
  bool echo_;
  std::optional<Origin> origin_;
};

// What a terminal may measure: 80 x 25 mostly, else anything from the
// smallest size the program accepts.
std::pair<int, int> sizeFrom(FuzzedDataProvider& input) {
  if (input.ConsumeBool()) return {80, 25};
  return {input.ConsumeIntegralInRange(8, 160), input.ConsumeIntegralInRange(2, 60)};
}

std::string screenText(const FakeDisplay& display, int lines) {
  std::string text;
  for (int n = 1; n <= lines; ++n) text += display.line(n) + '\n';
  return text;
}

void checkShownLine(const FakeDisplay& display, const Screen& screen, const Harness& keys,
                    const std::string& line) {
  const auto first = keys.positionOf(0);
  const auto last = keys.positionOf(line.empty() ? 0 : line.size() - 1);
  if (!first || first->first < 1 || last->first > screen.scrollBottom()) return;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto [row, column] = *keys.positionOf(i);
    const std::string shown = display.line(row);
    const char cell = static_cast<std::size_t>(column) <= shown.size()
                          ? shown[static_cast<std::size_t>(column - 1)]
                          : ' ';
    FUZZ_CHECK(cell == line[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto [width, height] = sizeFrom(input);
  const int linesBefore = input.ConsumeIntegralInRange(0, 40);
  const int promptLength = input.ConsumeIntegralInRange(0, 300);
  const bool labels = input.ConsumeBool();
  const bool echo = input.ConsumeIntegralInRange(0, 7) != 0;
  const bool enterAtTheEnd = input.ConsumeIntegralInRange(0, 7) != 0;
  std::vector<Entry> keys = keysFrom(input);
  // A character typed as text is a character of the reply, whatever its code.
  std::array<bool, 256> glyphs{};
  for (const Entry& e : keys) {
    if (e.key.code == KeyCode::Glyph && (e.key.modifiers & (Mod::Ctrl | Mod::Alt)) == 0) {
      glyphs[e.key.character] = true;
    }
  }
  if (enterAtTheEnd) keys.push_back({Key::charKey('\r'), false});

  FakeDisplay display(width, height);
  Screen screen(display);
  screen.clear();
  screen.showKeyLabels(labels);
  for (int i = 0; i < linesBefore; ++i) screen.printLine("line " + std::to_string(i));
  screen.writeText(std::string(static_cast<std::size_t>(promptLength), '>'));
  const std::string before = screenText(display, screen.scrollBottom());

  Harness harness(display, screen, echo, std::move(keys));
  LineEditor editor(harness, screen, echo, [] {});
  std::optional<EditedReply> reply;
  try {
    reply = editor.edit();
  } catch (const RunTimeFailure& failure) {
    // Only input that ends before Enter or the break ends it so.
    FUZZ_CHECK(failure.kind() == FailureKind::InputPastEnd);
    FUZZ_CHECK(!enterAtTheEnd);
  }
  if (!echo) FUZZ_CHECK(screenText(display, screen.scrollBottom()) == before);
  if (!reply) return 0;
  FUZZ_CHECK(reply->line.size() <= MaxReplyLength);
  for (char c : reply->line) {
    const auto code = static_cast<unsigned char>(c);
    FUZZ_CHECK(code != 0);
    FUZZ_CHECK(typable(code) || glyphs[code]);
  }
  if (echo) checkShownLine(display, screen, harness, reply->line);
  return 0;
}
