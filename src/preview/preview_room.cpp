/*
 * Chooses the colours and the size of a picture from what is known of the output. The depth is
 * settled first, because text narrows the fallback width; then a usable columns or lines setting
 * overrides the fallback, and the clamps bound the result whatever its source.
 */
#include "preview/preview_room.hpp"

#include <algorithm>
#include <charconv>
#include <string>

namespace pelmora {

namespace {

constexpr int TextColumns = 80;
constexpr int TextLines = 25;
// A picture, its legend and its caption need a few lines at least.
constexpr int FewestLines = 3;
constexpr int FewestColumns = 8;

// The whole text must be a number above zero: "120" gives 120, while "", "0", "80x" and a number
// too big for int give `otherwise`.
int numberOr(const std::string& text, int otherwise) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value <= 0) {
    return otherwise;
  }
  return value;
}

ColourDepth depthOf(const OutputTerminal& output) {
  if (output.noColor || output.term == "dumb" || !output.isTerminal) return ColourDepth::Text;
  if (output.colorTerm == "truecolor" || output.colorTerm == "24bit")
    return ColourDepth::TrueColour;
  if (output.term == "linux") return ColourDepth::Basic16;
  return ColourDepth::Indexed256;
}

}  // namespace

PreviewRoom previewRoomOf(const OutputTerminal& output) {
  const ColourDepth depth = depthOf(output);
  const bool sized = output.isTerminal && output.width > 0 && output.height > 0;
  int columns = sized ? output.width : TextColumns;
  // Narrows the fallback alone: a text terminal 200 wide gives 80, but a columns setting of 120
  // still gives 120.
  if (depth == ColourDepth::Text) columns = std::min(columns, TextColumns);
  const int lines = sized ? output.height : TextLines;
  return PreviewRoom{
      depth, std::clamp(numberOr(output.columns, columns), FewestColumns, MaxPreviewColumns),
      std::clamp(numberOr(output.lines, lines), FewestLines, MaxPreviewLines)};
}

}  // namespace pelmora
