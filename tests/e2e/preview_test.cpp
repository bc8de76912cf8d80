// --preview on a terminal: the colours as the terminal model takes them,
// the marks where they stand, and the terminal as it was found after.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "e2e/program_fixture.hpp"
#include "e2e/unique_fd.hpp"
#include "support/tile_map_bytes.hpp"

namespace pelmora::e2e {
namespace {

using testing::tileMapWithUnits;
using testing::unitRecord;

// Water, ground, forest and rocks in the four quarters of a square map of
// `side` cells; a gold mine at (2, 40), a start location at (40, 40).
std::string quadrantMap(int side) {
  std::vector<std::uint16_t> cells;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const bool left = x < side / 2;
      cells.push_back(y < side / 2 ? (left ? 0x0010 : 0x0050) : (left ? 0x0070 : 0x0080));
    }
  }
  const auto s = static_cast<std::uint16_t>(side);
  return tileMapWithUnits(0, s, s, cells, unitRecord(2, 40, 0x5c) + unitRecord(40, 40, 0x5f));
}

class PreviewOnTerminal : public ProgramTest {};

// The colours of the two pixels of a picture's cell, upper and lower, by the
// block that draws them: the upper half in front of the lower pixel's
// colour, or (in 16 colours, where a bright colour is shown in front alone)
// the lower half, or a full block for one bright colour.
std::pair<std::optional<int>, std::optional<int>> pixelsAt(const VtermScreen& screen, int line,
                                                           int column) {
  const std::string glyph = screen.line(line).substr(static_cast<std::size_t>(column - 1) * 3, 3);
  const std::optional<int> front = screen.foregroundIndex(line, column);
  const std::optional<int> back = screen.backgroundIndex(line, column);
  if (glyph == "\xe2\x96\x84") return {back, front};
  if (glyph == "\xe2\x96\x88") return {front, front};
  EXPECT_EQ(glyph, "\xe2\x96\x80");
  return {front, back};
}

struct Colours {
  const char* term;
  const char* colorTerm;
};

TEST_F(PreviewOnTerminal, DrawsInColourAndLeavesTheTerminalAsFound) {
  const std::string path = folder.write("q.pud", quadrantMap(64));
  // Readable alone, by a user who may not write it: a write open fails.
  ::chmod(path.c_str(), 0444);
  for (const Colours& colours : {Colours{"xterm-256color", ""}, Colours{"linux", ""}}) {
    SCOPED_TRACE(colours.term);
    PtyOptions o = unprivilegedOptions();
    o.rows = 40;
    o.columns = 100;
    o.arguments = {"--preview", "q.pud"};
    o.environment = {{"TERM", colours.term}, {"COLORTERM", colours.colorTerm}};
    start(o);
    expectCleanEnd(exitedWith(0));
    // 64 x 64 pixels fit in 38 lines: 32 lines of two pixels each, the
    // caption below, and the cursor at the start of a fresh line.
    EXPECT_EQ(screen().line(33), "q.pud  Forest  64x64") << screen().dump();
    EXPECT_EQ(screen().cursor(), (CursorPosition{34, 1}));
    for (int line = 1; line <= 32; ++line) {
      EXPECT_EQ(screen().line(line).size(), 64u * 3) << "64 blocks on line " << line;
    }
    // Line and column of the four quarters, each with a colour of its own.
    std::set<int> quarters;
    for (const auto& [line, column] :
         std::vector<std::pair<int, int>>{{8, 16}, {8, 48}, {24, 16}, {24, 48}}) {
      const auto [upper, lower] = pixelsAt(screen(), line, column);
      ASSERT_TRUE(upper && lower);
      EXPECT_EQ(*upper, *lower);
      quarters.insert(*upper);
    }
    EXPECT_EQ(quarters.size(), 4u);
    // The gold mine stands in the forest's pixel row 40 (line 21, upper
    // half), column 3; the start location at column 41.
    const auto [gold, forest] = pixelsAt(screen(), 21, 3);
    const auto [start, rocks] = pixelsAt(screen(), 21, 41);
    ASSERT_TRUE(forest && gold && start && rocks);
    EXPECT_NE(*gold, *forest);
    EXPECT_NE(*start, *rocks);
    EXPECT_NE(*gold, *start);
    // No colour left on the caption, and no mode ever set.
    EXPECT_FALSE(screen().foregroundIndex(33, 1));
    EXPECT_FALSE(screen().backgroundIndex(33, 1));
    EXPECT_EQ(session->output().find("\x1b[?"), std::string::npos);
    EXPECT_NE(session->output().find(colours.term == std::string("linux") ? "\x1b[9" : "38;5;"),
              std::string::npos);
  }
}

TEST_F(PreviewOnTerminal, TextWhereColourIsNotWanted) {
  folder.write("q.pud", quadrantMap(64));
  for (const std::pair<std::string, std::string>& setting :
       std::vector<std::pair<std::string, std::string>>{{"NO_COLOR", "1"}, {"TERM", "dumb"}}) {
    PtyOptions o = options();
    o.arguments = {"--preview=swamp", "q.pud"};
    o.environment = {setting};
    start(o);
    expectCleanEnd(exitedWith(0));
    EXPECT_EQ(session->output().find('\x1b'), std::string::npos) << setting.first;
    EXPECT_NE(session->output().find("~~~~"), std::string::npos) << setting.first;
    EXPECT_NE(session->output().find("q.pud  Forest as Swampland  64x64  0 cells Swampland lacks"),
              std::string::npos);
  }
  // Through a pipe (a file here): the same text, whatever the terminal offers.
  PtyOptions o = options();
  o.arguments = {"--preview", "q.pud"};
  o.environment = {{"COLORTERM", "truecolor"}};
  o.stdoutFile = folder.path() / "out.txt";
  start(o);
  expectCleanEnd(exitedWith(0));
  const std::string text = readFile(o.stdoutFile);
  EXPECT_EQ(text.find_first_of("\x1b\r"), std::string::npos);
  EXPECT_TRUE(text.ends_with("q.pud  Forest  64x64\n")) << text;
  EXPECT_EQ(session->output(), "");
}

// A map that a change holds (this test holds it as one does) is drawn all
// the same: the preview asks for no hold, and writes nothing.
TEST_F(PreviewOnTerminal, AMapHeldByAChangeIsDrawnAndLeftAsItWas) {
  const std::string path = folder.write("held.pud", quadrantMap(32));
  const UniqueFd hold(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(hold.get(), LOCK_EX | LOCK_NB), 0);
  const std::string before = readFile(path);
  struct stat was {};
  ASSERT_EQ(::stat(path.c_str(), &was), 0);
  PtyOptions o = options();
  o.arguments = {"--preview", "held.pud"};
  start(o);
  expectCleanEnd(exitedWith(0));
  EXPECT_NE(session->output().find("held.pud  Forest  32x32\r\n"), std::string::npos)
      << session->output();
  struct stat is {};
  ASSERT_EQ(::stat(path.c_str(), &is), 0);
  EXPECT_EQ(readFile(path), before);
  EXPECT_EQ(is.st_mtim.tv_sec, was.st_mtim.tv_sec);
  EXPECT_EQ(is.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
}

TEST_F(PreviewOnTerminal, ANonMapIsRefusedAsTheListingRefusesIt) {
  folder.write("n.pud", "not a map");
  PtyOptions o = options();
  o.arguments = {"--preview", "n.pud"};
  start(o);
  expectCleanEnd(exitedWith(1));
  EXPECT_EQ(session->output(), "pelmora: n.pud: not a map file\r\n");
}

}  // namespace
}  // namespace pelmora::e2e
