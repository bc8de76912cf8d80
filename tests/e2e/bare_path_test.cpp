// A map named on the command line by the path the system knows it by, with
// no option: the program goes straight to that map's terrain screen.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/detached_run.hpp"
#include "e2e/exit_status.hpp"
#include "e2e/program_fixture.hpp"
#include "e2e/unique_fd.hpp"

namespace pelmora::e2e {
namespace {

namespace fs = std::filesystem;

class BarePath : public ProgramTest {
 protected:
  // The map in a folder other than the working one, under a name that no
  // DOS name could be.
  std::string longNamedMap() {
    fs::create_directory(folder.path() / "Warcraft II Maps");
    return copyMap("islands.pud", "Warcraft II Maps/Ice war (old) of Charlie's.pud");
  }

  PtySession& startOn(const std::string& path) {
    PtyOptions o = options();
    o.workingDirectory = folder.path() / "elsewhere";
    fs::create_directory(o.workingDirectory);
    o.arguments = {path};
    return start(o);
  }

  void expectTrapScreen() {
    EXPECT_EQ(screen().line(1), "An error has occured.  Please consult PELMORA.TXT for more");
    EXPECT_EQ(screen().line(2), "information on how to resolve this problem.");
  }
};

TEST_F(BarePath, OpensTheTerrainScreenOfAMapWithALongNameInAnotherFolder) {
  const std::string map = longNamedMap();
  std::string expected = readFile(map);
  ASSERT_EQ(expected[106], 1) << "islands is a Winter map";
  expected[106] = 3;
  for (const std::string& path :
       std::vector<std::string>{map, "../Warcraft II Maps/Ice war (old) of Charlie's.pud"}) {
    startOn(path);
    ASSERT_TRUE(waitForPrompt("What type of terrain do you want? ")) << screen().dump();
    EXPECT_EQ(screen().line(1), readFile(map)[106] == 1 ? "The current terrain type is Winter."
                                                        : "The current terrain type is Swampland.");
    EXPECT_EQ(screen().line(3), "Terrain List");
    EXPECT_EQ(screen().line(8), "(4) Swampland");
    session->send("4\r");
    expectCleanEnd(exitedWith(0));
    EXPECT_EQ(screen().line(12), "Terrain successfully changed to Swampland!");
    EXPECT_EQ(readFile(map), expected) << path << ": one byte changes, to 3";
  }
}

TEST_F(BarePath, AnInvalidReplyShowsTheScreenAgainAndChangesNothing) {
  const std::string map = longNamedMap();
  const std::string before = readFile(map);
  startOn(map);
  ASSERT_TRUE(waitForPrompt("What type of terrain do you want? "));
  session->send("5\r");
  ASSERT_TRUE(session->waitFor([&] { return screen().line(12) == "Invalid option!"; }, "invalid"));
  EXPECT_EQ(readFile(map), before);
  ASSERT_TRUE(waitForPrompt("What type of terrain do you want? "));
  session->send("2\r");
  expectCleanEnd(exitedWith(0));
  EXPECT_EQ(screen().line(12), "Terrain successfully changed to Winter!");
  EXPECT_EQ(readFile(map), before) << "Winter written over Winter";
}

// What is no map, a missing file and a map that another run holds end in the
// error trap's screen with nothing written or made.
TEST_F(BarePath, WhatCannotBeChangedEndsInTheErrorTrap) {
  const std::string notMap = folder.write("Notes about maps.pud", std::string(300, 'x'));
  const std::string held = longNamedMap();
  const std::string heldBytes = readFile(held);
  const UniqueFd holder(::open(held.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
  struct Case {
    std::string path;
    std::string report;
  };
  for (const Case& c : {Case{notMap, "Not a map file"}, Case{notMap + ".missing", "File not found"},
                        Case{held, "held by another program"},
                        Case{folder.path().string(), "Path/File access error"}}) {
    startOn(c.path);
    expectCleanEnd(exitedWith(1));
    expectTrapScreen();
    std::string shown;
    for (int line = 3; line <= 25; ++line) shown += screen().line(line);
    EXPECT_NE(shown.find(c.report), std::string::npos) << c.path << ": " << shown;
  }
  EXPECT_EQ(readFile(notMap), std::string(300, 'x'));
  EXPECT_FALSE(fs::exists(notMap + ".missing"));
  EXPECT_EQ(readFile(held), heldBytes);
}

// Two maps would need two screens; the program says so rather than change
// only one of them.
TEST_F(BarePath, SeveralPathsAreAUsageError) {
  const std::string map = longNamedMap();
  const std::string before = readFile(map);
  DetachedOptions o;
  o.workingDirectory = folder.path();
  o.arguments = {map, map};
  const DetachedRun run = runDetached(PELMORA_PROGRAM, o);
  EXPECT_EQ(run.status, exitedWith(2));
  EXPECT_NE(run.err.find("pelmora: more than one map given: use --terrain=TYPE to change many\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(readFile(map), before);
}

}  // namespace
}  // namespace pelmora::e2e
