// The README's pictures of the program's screens, taken from real runs.
// The test fails when the program no longer looks like its pictures; with
// PELMORA_WRITE_PICTURES=1 in the environment it takes them anew
// (`make pictures`).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/program_fixture.hpp"
#include "e2e/screen_svg.hpp"

namespace pelmora::e2e {
namespace {

const std::filesystem::path PicturesDir = std::filesystem::path(PELMORA_SOURCE_DIR) / "doc/screens";

class ReadmePictures : public ProgramTest {
 protected:
  void picture(const std::string& name, bool colours = false) {
    const std::string svg = colours ? colourScreenSvg(screen()) : screenSvg(screen());
    const std::filesystem::path file = PicturesDir / (name + ".svg");
    if (std::getenv("PELMORA_WRITE_PICTURES")) {
      std::filesystem::create_directories(PicturesDir);
      std::ofstream(file, std::ios::binary) << svg;
      return;
    }
    EXPECT_TRUE(readFile(file) == svg)
        << file << " no longer shows the program; take the pictures anew with `make pictures`";
  }
};

TEST_F(ReadmePictures, HappyPath) {
  copyMap("islands.pud", "map.pud");
  start();
  ASSERT_TRUE(waitForPrompt("What is your choice? "));
  session->send("1\r");
  ASSERT_TRUE(waitForPrompt("Enter the name of the PUD file to change: "));
  session->send("map.pud");
  ASSERT_TRUE(session->waitForText("change: map.pud"));
  picture("menu");
  session->send("\r");
  ASSERT_TRUE(waitForPrompt("What type of terrain do you want? "));
  session->send("3");
  ASSERT_TRUE(session->waitForText("want? 3"));
  picture("terrain");
  session->send("\r");
  expectCleanEnd(exitedWith(0));
  picture("changed");
}

// Run as installed, away from the build's guide, the line after the message
// names where an install puts the guide, as users see it.
TEST_F(ReadmePictures, MissingFile) {
  const std::filesystem::path program = folder.path() / "installed" / "pelmora";
  std::filesystem::create_directories(program.parent_path());
  std::filesystem::copy_file(PELMORA_PROGRAM, program);
  PtyOptions o = options();
  o.program = program.string();
  start(o);
  openMap("nothere.pud");
  expectCleanEnd(exitedWith(1));
  picture("error");
}

// A map's picture in 256 colours, as Swampland would draw it, on a screen
// that holds it whole.
TEST_F(ReadmePictures, Preview) {
  copyMap("ambush.pud", "ambush.pud");
  PtyOptions o = options();
  o.arguments = {"--preview=swamp", "ambush.pud"};
  o.rows = 36;
  start(o);
  expectCleanEnd(exitedWith(0));
  picture("preview", true);
}

}  // namespace
}  // namespace pelmora::e2e
