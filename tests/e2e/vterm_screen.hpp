#pragma once

#include <vterm.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace pelmora::e2e {

enum class CursorShape { Block, Underline, Bar };

// Lines and columns count from 1, as on the program's own screen.
struct CursorPosition {
  int line = 1;
  int column = 1;

  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

std::ostream& operator<<(std::ostream& out, const CursorPosition& position);
std::ostream& operator<<(std::ostream& out, CursorShape shape);

// The terminal the program under test sees: a libvterm screen that takes the
// program's output and collects what the terminal answers to its queries.
// Cursor visibility, blinking and shape have no getter in libvterm, so they
// are recorded as the terminal reports them being set.
class VtermScreen {
 public:
  VtermScreen(int rows, int columns);
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  int rows() const { return rows_; }
  int columns() const { return columns_; }

  void feed(std::string_view bytes);
  // The window changes size. Like xterm and kitty, the terminal then puts
  // the scroll region back to the whole screen.
  void resize(int rows, int columns);
  // The terminal's replies (to DA1, CPR ...) produced since the last call.
  std::string takeReplies();

  // The text of one line, trailing blanks trimmed, glyphs as UTF-8.
  std::string line(int number) const;
  // All lines joined by '\n', trailing empty lines kept so that a line's
  // index stays its number.
  std::string text() const;
  // The lines numbered, with the cursor's state: what a failing test shows.
  std::string dump() const;

  CursorPosition cursor() const;
  bool cursorVisible() const { return cursorVisible_; }
  bool cursorBlinking() const { return cursorBlinking_; }
  CursorShape cursorShape() const { return cursorShape_; }
  int bellCount() const { return bells_; }

  // The palette index of a cell's colour; none for the terminal's default
  // colour or a direct RGB one.
  std::optional<int> foregroundIndex(int line, int column) const;
  std::optional<int> backgroundIndex(int line, int column) const;
  // A cell's colour as "#rrggbb", whether indexed or direct; none for the
  // terminal's default colour.
  std::optional<std::string> foregroundRgb(int line, int column) const;
  std::optional<std::string> backgroundRgb(int line, int column) const;

 private:
  struct Deleter {
    void operator()(VTerm* vterm) const { vterm_free(vterm); }
  };

  // libvterm keeps a pointer to the table, so it lives as long as the program.
  static const VTermScreenCallbacks Callbacks;

  static void onOutput(const char* bytes, size_t length, void* self);
  static int onTermProp(VTermProp prop, VTermValue* value, void* self);
  static int onBell(void* self);

  VTermScreenCell cell(int line, int column) const;
  std::string rgbText(VTermColor colour) const;

  int rows_;
  int columns_;
  std::unique_ptr<VTerm, Deleter> vterm_;
  VTermScreen* screen_;
  std::string replies_;
  bool cursorVisible_ = true;
  bool cursorBlinking_ = true;
  CursorShape cursorShape_ = CursorShape::Block;
  int bells_ = 0;
};

}  // namespace pelmora::e2e
