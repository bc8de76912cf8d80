/*
 * Builds an SVG string from a screen model by placing everything on a fixed pixel grid. Both
 * public functions go through svgOf, which walks the lines once, writes text elements straight
 * away and gathers coloured rectangles aside. Those follow the text and the cursor comes last,
 * since SVG paints later elements over earlier ones. Lines and columns count from 1, so the pixel
 * formulas subtract 1 to reach a cell's near edge.
 */
#include "e2e/screen_svg.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace pelmora::e2e {

namespace {

constexpr int CellWidth = 9;
constexpr int CellHeight = 18;
constexpr int Margin = 8;

// Quotes stay as they are because the result is used only as element content, not inside an
// attribute.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string number(int value) {
  return std::to_string(value);
}

// Each character takes one cell, however many bytes its UTF-8 form has.
int cells(std::string_view utf8) {
  int count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: e2 96 80 counts as one cell.
  for (char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::string cursorRect(const VtermScreen& screen) {
  if (!screen.cursorVisible()) return {};
  const CursorPosition at = screen.cursor();
  const int x = Margin + (at.column - 1) * CellWidth;
  const int top = Margin + (at.line - 1) * CellHeight;
  const bool underline = screen.cursorShape() == CursorShape::Underline;
  const int height = underline ? 2 : CellHeight;
  const int y = underline ? top + CellHeight - 3 : top;
  return "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(CellWidth) +
         "\" height=\"" + number(height) + "\" fill=\"#aaaaaa\"/>\n";
}

}  // namespace

namespace {

// A run of `count` cells from (line, column) on, whole or their upper halves.
std::string cellsRect(int line, int column, int count, bool upperHalf, const std::string& colour) {
  const int x = Margin + (column - 1) * CellWidth;
  const int y = Margin + (line - 1) * CellHeight;
  return "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" +
         number(count * CellWidth) + "\" height=\"" +
         number(upperHalf ? CellHeight / 2 : CellHeight) + "\" fill=\"" + colour + "\"/>\n";
}

// The colours of a line's cells, one rectangle for each run of one colour.
template <typename ColourAt>
std::string runs(int line, int columns, bool upperHalf, ColourAt colourAt) {
  std::string out;
  for (int column = 1; column <= columns;) {
    const std::optional<std::string> colour = colourAt(line, column);
    // The end is exclusive and starts one past the column, so the loop always advances. Cells
    // without a colour compare equal too and form a run that draws nothing.
    int end = column + 1;
    while (end <= columns && colourAt(line, end) == colour) ++end;
    if (colour) out += cellsRect(line, column, end - column, upperHalf, *colour);
    column = end;
  }
  return out;
}

constexpr std::string_view UpperHalf = "\xe2\x96\x80";

std::string svgOf(const VtermScreen& screen, bool colours) {
  const int width = 2 * Margin + screen.columns() * CellWidth;
  const int height = 2 * Margin + screen.rows() * CellHeight;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) +
                    "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(width) + ' ' +
                    number(height) + "\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#000000\"/>\n";
  svg +=
      "<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"15\" "
      "fill=\"#aaaaaa\" xml:space=\"preserve\">\n";
  std::string blocks;
  for (int line = 1; line <= screen.rows(); ++line) {
    const std::string text = screen.line(line);
    if (text.empty()) continue;
    if (colours && text.find(UpperHalf) != std::string::npos) {
      const int columns = cells(text);
      // Full-height backgrounds must come before the upper halves, which would otherwise be
      // covered; the lower half of each cell keeps the background.
      blocks +=
          runs(line, columns, false, [&](int l, int c) { return screen.backgroundRgb(l, c); });
      blocks += runs(line, columns, true, [&](int l, int c) { return screen.foregroundRgb(l, c); });
      continue;
    }
    const int baseline = Margin + line * CellHeight - 5;
    // The fixed text length keeps characters on the 9-pixel grid, in step with the cursor,
    // whichever listed font is used.
    svg += "<text x=\"" + number(Margin) + "\" y=\"" + number(baseline) + "\" textLength=\"" +
           number(cells(text) * CellWidth) + "\" lengthAdjust=\"spacing\">" + escaped(text) +
           "</text>\n";
  }
  svg += "</g>\n";
  svg += blocks;
  svg += cursorRect(screen);
  svg += "</svg>\n";
  return svg;
}

}  // namespace

std::string screenSvg(const VtermScreen& screen) {
  return svgOf(screen, false);
}

std::string colourScreenSvg(const VtermScreen& screen) {
  return svgOf(screen, true);
}

}  // namespace pelmora::e2e
