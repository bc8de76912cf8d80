// The line on standard error that follows the error message: for each cause
// that ends in the message, the name typed, the cause in the system's words
// and the section of PELMORA.TXT that tells it, with the guide's path; and,
// on a terminal, that it comes below the unchanged screen once the terminal
// has been given back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "e2e/detached_run.hpp"
#include "e2e/program_fixture.hpp"
#include "e2e/unique_fd.hpp"

namespace pelmora::e2e {
namespace {

namespace fs = std::filesystem;

const std::string Guide = PELMORA_INSTALL_GUIDE;

const std::string MessageLines =
    "An error has occured.  Please consult PELMORA.TXT for more\r\n"
    "information on how to resolve this problem.\r\n";

struct TrapCase {
  const char* name;
  // What the folder holds beside map.pud, a copy of a real map.
  std::function<void(const testing::TempFolder&)> setUp;
  std::string replies;
  // The line, without "pelmora: " and " (see PELMORA.TXT, ...)".
  std::string cause;
  int section;
  // map.pud is held as a run of the program changing it holds it.
  bool mapHeld = false;

  friend void PrintTo(const TrapCase& c, std::ostream* out) { *out << c.name; }
};

void nothingMore(const testing::TempFolder&) {}

class TrapReport : public ProgramTest, public ::testing::WithParamInterface<TrapCase> {};

// Run as a script runs it, by a user whom permissions bind: the replies from
// a file, standard output into a file, standard error read apart.
TEST_P(TrapReport, NamesTheCauseAndTheGuidesSection) {
  const TrapCase& c = GetParam();
  copyMap("islands.pud", "map.pud");
  c.setUp(folder);
  fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
  DetachedOptions o;
  o.workingDirectory = folder.path();
  o.unprivileged = true;
  o.stdinFile = folder.write("replies.txt", c.replies);
  o.stdoutFile = folder.write("out.txt", "");
  ::chmod(o.stdoutFile.c_str(), 0666);
  const UniqueFd held(c.mapHeld ? ::open(folder.file("map.pud").c_str(), O_RDONLY | O_CLOEXEC)
                                : -1);
  if (c.mapHeld) {
    ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
  }
  const DetachedRun run = runDetached(PELMORA_PROGRAM, o);
  EXPECT_EQ(run.status, exitedWith(1));
  EXPECT_EQ(run.err, "pelmora: " + c.cause + " (see PELMORA.TXT, section " +
                         std::to_string(c.section) + ": " + Guide + ")\n");
  // A script reading standard output finds what it always found.
  EXPECT_TRUE(readFile(o.stdoutFile).ends_with(MessageLines)) << readFile(o.stdoutFile);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, TrapReport,
    ::testing::Values(
        TrapCase{"MissingFile", nothingMore, "1\r\nislnds.pud\r\n",
                 "islnds.pud: File not found: No such file or directory", 3},
        TrapCase{"MissingFolder", nothingMore, "1\r\nnodir\\map.pud\r\n",
                 "nodir\\map.pud: Path not found: No such file or directory", 3},
        TrapCase{"EmptyName", nothingMore, "1\r\n\r\n", "Bad file name or number", 3},
        TrapCase{"Pattern", nothingMore, "1\r\n*.pud\r\n", "*.pud: Bad file name", 4},
        TrapCase{"LongNameWithTwoDots", nothingMore, "1\r\ncrisscross.pud\r\n",
                 "crisscross.pud: Bad file name", 4},
        TrapCase{"ControlCharacterShownQuoted", nothingMore, "1\r\nz\x01.pud\r\n",
                 "'z'$'\\x01''.pud': Bad file name", 4},
        TrapCase{"AnotherDrive", nothingMore, "1\r\nq:map.pud\r\n", "q:map.pud: Device unavailable",
                 4},
        TrapCase{"Device", nothingMore, "1\r\nLPT1:\r\n", "LPT1:: Bad file mode", 6},
        TrapCase{"PipeDevice", nothingMore, "1\r\nPIPE:\r\n", "PIPE:: Device unavailable", 6},
        TrapCase{"NotAMap",
                 [](const testing::TempFolder& f) { f.write("notes.pud", "no map here\n"); },
                 "1\r\nnotes.pud\r\n", "notes.pud: Not a map file", 6},
        TrapCase{"Fifo",
                 [](const testing::TempFolder& f) {
                   ASSERT_EQ(::mkfifo(f.file("fifo.pud").c_str(), 0644), 0);
                 },
                 "1\r\nfifo.pud\r\n", "fifo.pud: Path/File access error: not a file of bytes", 6},
        TrapCase{"Folder",
                 [](const testing::TempFolder& f) { fs::create_directory(f.path() / "maps"); },
                 "1\r\nmaps\r\n", "maps: Path/File access error: Is a directory", 5},
        TrapCase{"UnwritableMap",
                 [](const testing::TempFolder& f) { ::chmod(f.file("map.pud").c_str(), 0444); },
                 "1\r\nmap.pud\r\n2\r\n", "map.pud: Path/File access error: Permission denied", 5},
        TrapCase{"HeldByAnotherRun", nothingMore, "1\r\nmap.pud\r\n",
                 "map.pud: Permission denied: held by another program", 5, true},
        TrapCase{"InputEndedInsideAReply", nothingMore, "1\r\nmap.p", "Input past end", 7},
        TrapCase{"InputEndedAtTheTerrainPrompt", nothingMore, "1\r\nmap.pud\r\n", "Input past end",
                 7}),
    [](const ::testing::TestParamInfo<TrapCase>& info) { return std::string(info.param.name); });

// On the terminal: the screen is the message's, and the line comes below it
// once the terminal has its own settings back (its line feed is a new line
// again), after everything the program sent to the screen.
TEST_F(ProgramTest, TrapReportFollowsTheRestoredScreen) {
  start();
  openMap("islnds.pud");
  expectCleanEnd(exitedWith(1));
  const std::string report =
      "pelmora: islnds.pud: File not found: No such file or directory "
      "(see PELMORA.TXT, section 3: " +
      Guide + ")";
  EXPECT_EQ(screen().line(1), "An error has occured.  Please consult PELMORA.TXT for more");
  EXPECT_EQ(screen().line(2), "information on how to resolve this problem.");
  std::string shown;
  for (int line = 3; line <= 25; ++line) shown += screen().line(line);
  EXPECT_EQ(shown, report);
  const std::string& output = session->output();
  ASSERT_TRUE(output.ends_with(report + "\r\n")) << output;
  EXPECT_EQ(output.find('\x1b', output.size() - report.size() - 2), std::string::npos);
}

// Installed under any prefix (`make install PREFIX=...`, the package), the
// program names the guide that the install put beside it; where none is
// there (a program run from its build), the place the build was set up to
// install it.
TEST_F(ProgramTest, TrapReportNamesTheGuideOfItsOwnInstall) {
  const fs::path prefix = folder.path() / "prefix";
  const fs::path program = prefix / PELMORA_INSTALL_BINDIR / "pelmora";
  const fs::path guide = prefix / PELMORA_INSTALL_DOCDIR / "PELMORA.TXT";
  fs::create_directories(program.parent_path());
  fs::create_directories(guide.parent_path());
  fs::copy_file(PELMORA_PROGRAM, program);
  const std::string replies = folder.write("replies.txt", "1\r\nnone.pud\r\n");
  const auto reportedGuide = [&] {
    DetachedOptions o;
    o.workingDirectory = folder.path();
    o.stdinFile = replies;
    const DetachedRun run = runDetached(program.string(), o);
    const std::string::size_type at = run.err.find("section 3: ");
    return at == std::string::npos ? run.err : run.err.substr(at + 11);
  };
  folder.write("prefix/" PELMORA_INSTALL_DOCDIR "/PELMORA.TXT", "the guide\n");
  EXPECT_EQ(reportedGuide(), guide.string() + ")\n");
  fs::remove(guide);
  EXPECT_EQ(reportedGuide(), Guide + ")\n");
}

}  // namespace
}  // namespace pelmora::e2e
