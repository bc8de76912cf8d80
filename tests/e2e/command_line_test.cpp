// The command-line forms as a script runs them: no terminal, real maps in
// temporary folders, the exit status and both streams checked whole.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/detached_run.hpp"
#include "e2e/program_fixture.hpp"
#include "e2e/write_watch.hpp"
#include "support/map_bytes.hpp"
#include "support/tile_map_bytes.hpp"

namespace pelmora::e2e {
namespace {

namespace fs = std::filesystem;
using testing::readFile;

const std::string Usage =
    "Usage: pelmora\n"
    "       pelmora MAP\n"
    "       pelmora --list [-R] [--long] [--zero] [PATH...]\n"
    "       pelmora --terrain=TYPE [-R] [--fit] [--dry-run] [--zero] PATH...\n"
    "       pelmora --check [-R] [--zero] PATH...\n"
    "       pelmora --preview[=TYPE] [-R] PATH...\n"
    "       pelmora --help | --version\n";

// The file's bytes with some of them replaced.
std::string patched(std::string bytes, std::initializer_list<std::pair<std::size_t, char>> at) {
  for (const auto& [offset, value] : at) bytes[offset] = value;
  return bytes;
}

class CommandLine : public ProgramTest {
 protected:
  DetachedRun run(std::vector<std::string> arguments, const fs::path& in = {},
                  bool unprivileged = false) {
    DetachedOptions o;
    o.arguments = std::move(arguments);
    o.workingDirectory = in.empty() ? folder.path() : in;
    o.unprivileged = unprivileged;
    return runDetached(PELMORA_PROGRAM, o);
  }

  // Writes a map made from a real one, with some of its bytes replaced.
  std::string writeMap(const std::string& name, const std::string& from,
                       std::initializer_list<std::pair<std::size_t, char>> at) {
    return folder.write(name, patched(readFile(std::string(PELMORA_MAPS_DIR) + "/" + from), at));
  }

  // Types the DOS name at the dialogue, started in the test's folder, and
  // chooses Winter for it.
  void changeToWinterAtTheDialogue(const std::string& dosName) {
    changeToWinterAtTheDialogue(dosName, options());
  }
  // The same, started as `o` says.
  void changeToWinterAtTheDialogue(const std::string& dosName, PtyOptions o) {
    o.stdinSource = StdinSource::Pipe;
    o.stdoutFile = folder.path() / "out.txt";
    start(o);
    session->writeStdin("1\r\n" + dosName + "\r\n2\r\n");
    session->closeStdin();
    expectCleanEnd(exitedWith(0));
  }

  // As the game's own editor writes swamp maps: ERA Wasteland, ERAX Swampland.
  std::string writeSwampMap(const std::string& name) {
    return writeMap(name, "crisscross.pud", {{106, 2}, {116, 3}});
  }
};

TEST_F(CommandLine, ListsEveryMapOfAFolderWithItsTerrain) {
  fs::create_directory(folder.path() / "maps");
  folder.copyMap("farscape.pud", "maps/farscape.pud");
  folder.copyMap("islands.pud", "maps/islands.pud");
  writeSwampMap("maps/SWAMP.PUD");
  // The ERAX word is the one the game reads, over the ERA word.
  writeMap("maps/ERAX.pud", "crisscross.pud", {{106, 0}, {116, 1}});
  writeMap("maps/odd.pud", "farscape.pud", {{106, 1}, {107, 1}});
  folder.write("maps/short.pud", std::string("TYPE\x10\0\0\0WAR2", 12));
  folder.write("maps/fake.pud", "Not a map, only named like one.\n");
  folder.write("maps/notes.txt", "notes\n");
  fs::create_directory(folder.path() / "maps/sub.pud");
  ASSERT_EQ(::mkfifo(folder.file("maps/pipe.pud").c_str(), 0644), 0);
  fs::create_symlink("farscape.pud", folder.path() / "maps/link.pud");
  fs::create_symlink("nowhere.pud", folder.path() / "maps/dangling.pud");
  folder.write("notes.txt", "notes\n");

  // A file named like a map that is none is a failure, as to --terrain.
  const DetachedRun listed = run({"--list", "maps"});
  EXPECT_EQ(listed.status, exitedWith(1));
  EXPECT_EQ(listed.err,
            "pelmora: maps/fake.pud: not a map file\n"
            "pelmora: maps/short.pud: not a map file\n");
  const std::string lines =
      "ERAX.PUD      Winter     @ERAX.pud\n"
      "SWAMP.PUD     Swampland  @SWAMP.PUD\n"
      "FARSCAPE.PUD  Forest     @farscape.pud\n"
      "ISLANDS.PUD   Winter     @islands.pud\n"
      "LINK.PUD      Forest     @link.pud\n"
      "ODD.PUD       unknown    @odd.pud\n";
  const auto in = [&](const std::string& prefix) {
    std::string text = lines;
    for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, prefix);
    return text;
  };
  EXPECT_EQ(listed.out, in("maps/"));

  // No path: the working folder, each map by its name alone.
  const DetachedRun here = run({"-l"}, folder.path() / "maps");
  EXPECT_EQ(here.status, exitedWith(1));
  EXPECT_EQ(here.out, in(""));

  // Files named one by one, whatever their names, and a path that is not there.
  const DetachedRun named =
      run({"-l", "notes.txt", "maps/pipe.pud", "missing.pud", "maps/islands.pud", "maps/"});
  EXPECT_EQ(named.status, exitedWith(1));
  EXPECT_EQ(named.err,
            "pelmora: notes.txt: not a map file\n"
            "pelmora: maps/pipe.pud: not a map file\n"
            "pelmora: missing.pud: No such file or directory\n"
            "pelmora: maps/fake.pud: not a map file\n"
            "pelmora: maps/short.pud: not a map file\n");
  EXPECT_EQ(named.out, "ISLANDS.PUD   Winter     maps/islands.pud\n" + in("maps/"));
}

TEST_F(CommandLine, ListsLongNamesByTheDosNamesThatTheDialogueTakes) {
  fs::create_directory(folder.path() / "pack");
  for (const char* name :
       {"Castle 1 on 1.pud", "Circle BNE.pud", "Circle for Two BNE.pud", "(8)farscape2006.pud"}) {
    folder.copyMap("farscape.pud", std::string("pack/") + name);
  }
  writeSwampMap("pack/DANGER.PUD");
  folder.copyMap("islands.pud", "pack/Watjeland.pud");
  folder.copyMap("islands.pud", "pack/Fj\xC3\xB6rd.pud");

  const DetachedRun listed = run({"-l"}, folder.path() / "pack");
  EXPECT_EQ(listed.status, exitedWith(0));
  EXPECT_EQ(listed.err, "");
  EXPECT_EQ(listed.out,
            "(8)FAR~1.PUD  Forest     (8)farscape2006.pud\n"
            "CASTLE~1.PUD  Forest     Castle 1 on 1.pud\n"
            "CIRCLE~1.PUD  Forest     Circle BNE.pud\n"
            "CIRCLE~2.PUD  Forest     Circle for Two BNE.pud\n"
            "DANGER.PUD    Swampland  DANGER.PUD\n"
            "FJ\xC3\xB6RD.PUD     Winter     Fj\xC3\xB6rd.pud\n"
            "WATJEL~1.PUD  Winter     Watjeland.pud\n");

  // A file named alone is named as its folder names it, beside its siblings.
  const DetachedRun named = run({"--list", "pack/Circle for Two BNE.pud", "pack/Watjeland.pud"});
  EXPECT_EQ(named.status, exitedWith(0));
  EXPECT_EQ(named.out,
            "CIRCLE~2.PUD  Forest     pack/Circle for Two BNE.pud\n"
            "WATJEL~1.PUD  Winter     pack/Watjeland.pud\n");
}

// Each DOS name listed, typed at the dialogue's prompt in that folder,
// changes that map and no other.
TEST_F(CommandLine, EveryListedNameOpensItsMapInTheDialogue) {
  const std::vector<std::string> names = {"Castle 1 on 1.pud",
                                          "Circle BNE.pud",
                                          "Circle for Two BNE.pud",
                                          "CIRCLE~1.PUD",
                                          "(8)farscape2006.pud",
                                          "Map.pud",
                                          "map.PUD"};
  for (const std::string& name : names) copyMap("farscape.pud", name);
  const std::string forest = readFile(folder.file(names[0]));
  const std::string winter = patched(forest, {{106, 1}});

  const DetachedRun listed = run({"--list"});
  ASSERT_EQ(listed.status, exitedWith(0));
  std::vector<std::pair<std::string, std::string>> lines;  // DOS name, host name
  for (std::size_t at = 0; at < listed.out.size();) {
    const std::size_t end = listed.out.find('\n', at);
    const std::string line = listed.out.substr(at, end - at);
    lines.emplace_back(line.substr(0, line.find(' ')), line.substr(25));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), names.size()) << listed.out;
  for (const auto& [dosName, hostName] : lines) {
    ASSERT_NO_FATAL_FAILURE(changeToWinterAtTheDialogue(dosName));
    for (const std::string& name : names) {
      EXPECT_TRUE(readFile(folder.file(name)) == (name == hostName ? winter : forest))
          << dosName << " typed, " << name << " looked at";
    }
    fs::copy_file(folder.file(names[0] == hostName ? names[1] : names[0]), folder.file(hostName),
                  fs::copy_options::overwrite_existing);
  }
}

// Entries whose 8.3 fold or upper-cased name is some other entry's DOS
// name, and an exact CASTLE~1.PUD that comes later and takes that alias from
// the long name: each entry listed by its path, its DOS name typed at the
// dialogue in that folder changes that entry and no other.
TEST_F(CommandLine, EveryListedNameOpensItsOwnEntryWhateverShadowsIt) {
  std::vector<std::string> names = {"Castle 1 on 1.pud", "castle~1pud",  "castle~1.pud~",
                                    "Castle~2.pud",      "castle~2.pud", "CASTLE~3.pudx"};
  const std::string forest = readFile(copyMap("farscape.pud", names[0]));
  const std::string winter = patched(forest, {{106, 1}});
  for (std::size_t i = 1; i < names.size(); ++i) copyMap("farscape.pud", names[i]);

  const auto expectEachOpensItsOwn = [&] {
    std::vector<std::string> arguments = {"--list"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    const DetachedRun listed = run(arguments);
    ASSERT_EQ(listed.status, exitedWith(0)) << listed.err;
    for (std::size_t i = 0, at = 0; i < names.size(); ++i) {
      const std::size_t end = listed.out.find('\n', at);
      ASSERT_NE(end, std::string::npos) << listed.out;
      const std::string line = listed.out.substr(at, end - at);
      at = end + 1;
      const std::string dosName = line.substr(0, line.find(' '));
      ASSERT_NO_FATAL_FAILURE(changeToWinterAtTheDialogue(dosName));
      for (const std::string& name : names) {
        EXPECT_TRUE(readFile(folder.file(name)) == (name == names[i] ? winter : forest))
            << dosName << " listed for " << names[i] << ", " << name << " looked at";
      }
      for (const std::string& name : names) folder.write(name, forest);
    }
  };
  expectEachOpensItsOwn();
  names.push_back("CASTLE~1.PUD");
  copyMap("farscape.pud", names.back());
  expectEachOpensItsOwn();
}

// A folder that may be entered but not listed, as home folders often are.
TEST_F(CommandLine, MapsInAFolderThatCannotBeListedAreReachedByTheirPaths) {
  fs::create_directory(folder.path() / "home");
  const std::string castle = copyMap("farscape.pud", "home/Castle 1 on 1.pud");
  copyMap("farscape.pud", "home/Castle 2 on 2.pud");
  copyMap("islands.pud", "home/MAP.PUD");
  copyMap("islands.pud", "home/map.pud");
  copyMap("islands.pud", "home/ice.pud");
  fs::permissions(castle, fs::perms(0666));
  // Not even its owner may list it, so that the test binds an ordinary
  // user as it binds nobody.
  fs::permissions(folder.path() / "home", fs::perms(0311));

  const DetachedRun folderListed = run({"-l", "home"}, {}, true);
  EXPECT_EQ(folderListed.out, "");
  EXPECT_EQ(folderListed.status, exitedWith(1));
  EXPECT_EQ(folderListed.err, "pelmora: home: Permission denied\n");

  // An alias depends on the entries that cannot be seen: CASTLE~1.PUD here
  // is the first castle's, and the second's cannot be told. A name keeps
  // its own 8.3 form only where it is spelled so already: the dialogue
  // finds nothing else in a folder that it cannot list.
  const DetachedRun listed = run({"-l", "home/Castle 1 on 1.pud", "home/Castle 2 on 2.pud",
                                  "home/MAP.PUD", "home/map.pud", "home/ice.pud"},
                                 {}, true);
  EXPECT_EQ(listed.status, exitedWith(0));
  EXPECT_EQ(listed.err, "");
  EXPECT_EQ(listed.out,
            "?             Forest     home/Castle 1 on 1.pud\n"
            "?             Forest     home/Castle 2 on 2.pud\n"
            "MAP.PUD       Winter     home/MAP.PUD\n"
            "?             Winter     home/map.pud\n"
            "?             Winter     home/ice.pud\n");

  const DetachedRun changed = run({"-t", "wasteland", "home/Castle 1 on 1.pud"}, {}, true);
  EXPECT_EQ(changed.status, exitedWith(0));
  EXPECT_EQ(changed.out, "home/Castle 1 on 1.pud: Forest -> Wasteland\n");
  EXPECT_EQ(readFile(castle)[106], 2);
  fs::permissions(folder.path() / "home", fs::perms::owner_all);  // to be removed
}

// In a folder that may be entered but not listed (mode 711 to nobody; 311
// here, so that an owner who runs the test cannot list it either), each DOS
// name that the listing shows, typed at the dialogue there by the same user,
// changes that map and no other; a name that would not is shown as "?".
TEST_F(CommandLine, EveryNameListedWhereTheFolderCannotBeListedOpensItsMap) {
  const fs::path home = folder.path() / "home";
  fs::create_directory(home);
  const std::vector<std::string> names = {"map.pud", "Other.Pud", "ICE.PUD", "Castle 1 on 1.pud"};
  for (const std::string& name : names) {
    fs::permissions(copyMap("farscape.pud", "home/" + name), fs::perms(0666));
  }
  const std::string forest = readFile(folder.file("home/ICE.PUD"));
  const std::string winter = patched(forest, {{106, 1}});
  PtyOptions dialogue = unprivilegedOptions();
  dialogue.workingDirectory = home;
  fs::permissions(home, fs::perms(0311));

  std::vector<std::string> arguments = {"-l"};
  arguments.insert(arguments.end(), names.begin(), names.end());
  const DetachedRun listed = run(arguments, home, true);
  EXPECT_EQ(listed.status, exitedWith(0));
  EXPECT_EQ(listed.err, "");
  EXPECT_EQ(listed.out,
            "?             Forest     map.pud\n"
            "?             Forest     Other.Pud\n"
            "ICE.PUD       Forest     ICE.PUD\n"
            "?             Forest     Castle 1 on 1.pud\n");
  for (std::size_t at = 0; at < listed.out.size();) {
    const std::size_t end = listed.out.find('\n', at);
    const std::string line = listed.out.substr(at, end - at);
    at = end + 1;
    const std::string dosName = line.substr(0, line.find(' '));
    const std::string hostName = line.substr(25);
    if (dosName == "?") continue;
    ASSERT_NO_FATAL_FAILURE(changeToWinterAtTheDialogue(dosName, dialogue));
    for (const std::string& name : names) {
      EXPECT_TRUE(readFile(folder.file("home/" + name)) == (name == hostName ? winter : forest))
          << dosName << " typed, " << name << " looked at";
    }
    folder.write("home/" + hostName, forest);
  }
  fs::permissions(home, fs::perms::owner_all);  // to be removed
}

TEST_F(CommandLine, ChangesAPackAndLeavesEveryRefusedFileAsItWas) {
  const std::string castle = copyMap("farscape.pud", "Castle 1 on 1.pud");
  const std::string swamp = writeSwampMap("swamp.pud");
  const std::string ambush = copyMap("ambush.pud", "ambush.pud");
  const std::string wood = copyMap("farscape.pud", "Wood war.pud");
  const std::string notes = folder.write("notes.txt", std::string(200, 'n'));
  const std::string readme = folder.write("README.pud", std::string(200, 'r'));
  ASSERT_EQ(::mkfifo(folder.file("pipe.pud").c_str(), 0666), 0);
  fs::create_directory(folder.path() / "maps.pud");
  for (const std::string& writable : {castle, swamp, ambush, notes}) {
    fs::permissions(writable, fs::perms(0666));
  }
  // Making these writable would not help the one, and would help the other.
  fs::permissions(readme, fs::perms(0444));
  fs::permissions(wood, fs::perms(0444));
  const std::string castleBefore = readFile(castle);
  const std::string swampBefore = readFile(swamp);
  const std::string ambushBefore = readFile(ambush);
  const std::string woodBefore = readFile(wood);

  const DetachedRun changed =
      run({"-t", "winter", "Castle 1 on 1.pud", "notes.txt", "swamp.pud", "Wood war.pud",
           "README.pud", "missing.pud", "pipe.pud", "maps.pud", "ambush.pud"},
          {}, true);
  EXPECT_EQ(changed.status, exitedWith(1));
  EXPECT_EQ(changed.out,
            "Castle 1 on 1.pud: Forest -> Winter\n"
            "swamp.pud: Swampland -> Winter\n"
            "ambush.pud: Forest -> Winter\n");
  EXPECT_EQ(changed.err,
            "pelmora: notes.txt: not a map file\n"
            "pelmora: Wood war.pud: Permission denied\n"
            "pelmora: README.pud: not a map file\n"
            "pelmora: missing.pud: No such file or directory\n"
            "pelmora: pipe.pud: not a map file\n"
            "pelmora: maps.pud: no map files in this folder\n"
            "pelmora: 3 maps changed to Winter, 0 already Winter, 6 failed\n");
  EXPECT_TRUE(readFile(castle) == patched(castleBefore, {{106, 1}}));
  EXPECT_TRUE(readFile(swamp) == patched(swampBefore, {{106, 1}, {116, 1}}));
  EXPECT_TRUE(readFile(ambush) == patched(ambushBefore, {{106, 1}}));
  EXPECT_TRUE(readFile(wood) == woodBefore);
  EXPECT_EQ(readFile(notes), std::string(200, 'n'));
  EXPECT_EQ(readFile(readme), std::string(200, 'r'));
  EXPECT_FALSE(fs::exists(folder.path() / "missing.pud"));

  // Swampland on a map without the ERAX word: the one word the game reads.
  const DetachedRun again = run({"--terrain=4", "Castle 1 on 1.pud", "swamp.pud"});
  EXPECT_EQ(again.status, exitedWith(0));
  // Castle 1 on 1.pud has seven coasts that Swampland's tile set lacks.
  EXPECT_EQ(again.out,
            "Castle 1 on 1.pud: Winter -> Swampland, 7 cells Swampland lacks\n"
            "swamp.pud: Winter -> Swampland\n");
  EXPECT_EQ(again.err,
            "pelmora: 2 maps changed to Swampland, 0 already Swampland, 0 failed, 1 map with "
            "cells Swampland lacks\n");
  EXPECT_TRUE(readFile(castle) == patched(castleBefore, {{106, 3}}));
  EXPECT_TRUE(readFile(swamp) == swampBefore);
}

// Only maps are changed, and only as far as the command can vouch for the
// result: a near-map is no map and keeps its size; a map whose word names no
// terrain is refused; one that has the terrain already is not written, its
// time included.
TEST_F(CommandLine, ChangesOnlyMapsWhoseChangeIsKnown) {
  using testing::mapBytes;
  const std::vector<std::pair<std::string, std::string>> nearMaps = {
      {"war2maq.pud", patched(mapBytes(), {{15, 'Q'}})},
      {"length15.pud", patched(mapBytes(), {{4, 15}})},
      {"era4.pud", patched(mapBytes(), {{102, 4}})},
      {"size17.pud", mapBytes(17)},
      {"size18.pud", mapBytes(18)},
      {"size106.pud", mapBytes(106)},
      {"size107.pud", mapBytes(107)},
      {"high.pud", patched(mapBytes(), {{106, 1}, {107, 1}})},
      // -1: below every code, and a low byte written under it would leave
      // the word unknown all the same.
      {"minus.pud", patched(mapBytes(), {{106, '\xff'}, {107, '\xff'}})},
      {"four.pud", patched(mapBytes(), {{106, 4}})},
  };
  std::vector<std::string> arguments = {"-t", "winter"};
  for (const auto& [name, bytes] : nearMaps) {
    folder.write(name, bytes);
    arguments.push_back(name);
  }
  for (const std::size_t size : {108, 116, 117, 118}) {
    arguments.push_back(folder.write("map" + std::to_string(size) + ".pud", mapBytes(size)));
  }
  const std::string winter = writeMap("winter.pud", "islands.pud", {});
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(winter, longAgo);
  arguments.push_back("winter.pud");

  const DetachedRun changed = run(arguments);
  EXPECT_EQ(changed.status, exitedWith(1));
  std::string out;
  for (const std::size_t size : {108, 116, 117, 118}) {
    out += folder.file("map" + std::to_string(size) + ".pud") + ": Forest -> Winter\n";
  }
  EXPECT_EQ(changed.out, out + "winter.pud: Winter, unchanged\n");
  EXPECT_EQ(changed.err,
            "pelmora: war2maq.pud: not a map file\n"
            "pelmora: length15.pud: not a map file\n"
            "pelmora: era4.pud: not a map file\n"
            "pelmora: size17.pud: not a map file\n"
            "pelmora: size18.pud: not a map file\n"
            "pelmora: size106.pud: not a map file\n"
            "pelmora: size107.pud: not a map file\n"
            "pelmora: high.pud: terrain word unknown\n"
            "pelmora: minus.pud: terrain word unknown\n"
            "pelmora: four.pud: terrain word unknown\n"
            "pelmora: 4 maps changed to Winter, 1 already Winter, 10 failed\n");
  for (const auto& [name, bytes] : nearMaps) {
    EXPECT_TRUE(readFile(folder.file(name)) == bytes) << name;
  }
  for (const std::size_t size : {108, 116, 117, 118}) {
    EXPECT_TRUE(readFile(folder.file("map" + std::to_string(size) + ".pud")) ==
                patched(mapBytes(size), {{106, 1}}));
  }
  EXPECT_EQ(fs::last_write_time(winter), longAgo);

  // What --list calls a map is what --terrain changes.
  const DetachedRun listed = run({"-l", "size107.pud", "map108.pud"});
  EXPECT_EQ(listed.err, "pelmora: size107.pud: not a map file\n");
  EXPECT_EQ(listed.out, "MAP108.PUD    Winter     map108.pud\n");
}

// Names are made by whoever made the files. On a terminal, a name that the
// terminal would act on is shown quoted, and nothing it holds reaches any
// cell but its own: the screen holds the listing's lines and nothing else.
// Error lines quote it too; --zero gives every name as it is.
TEST_F(CommandLine, HostileNamesChangeNoCellButTheirOwn) {
  copyMap("farscape.pud", "real.pud");
  const std::vector<std::pair<std::string, std::string>> hostile = {
      {"z\r\x1b[2K\x1b[A\x1b[2KREAL.PUD      Swampland  real.pud",
       "'z'$'\\r\\e''[2K'$'\\e''[A'$'\\e''[2KREAL.PUD      Swampland  real.pud'"},
      {"a\x1b]2;PWNED\a.pud", "'a'$'\\e'']2;PWNED'$'\\a''.pud'"},
      {"b\nFAKE.PUD      Winter     fake.pud", "'b'$'\\n''FAKE.PUD      Winter     fake.pud'"},
      {"c\xc2\x9b"
       "2J\x7f\xff.pud",
       "'c'$'\\xC2\\x9B''2J'$'\\x7F\\xFF''.pud'"},
  };
  // Maps, so that the listing shows each name in its own line.
  for (const auto& [name, shown] : hostile) copyMap("farscape.pud", name);

  PtyOptions o = options();
  o.columns = 132;  // every line whole on its row
  o.arguments = {"-l", "real.pud"};
  for (const auto& [name, shown] : hostile) o.arguments.push_back(name);
  start(o);
  EXPECT_EQ(session->waitExit(), exitedWith(0));
  EXPECT_EQ(screen().line(1), "REAL.PUD      Forest     real.pud");
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    const std::string line = screen().line(static_cast<int>(i) + 2);
    EXPECT_TRUE(line.ends_with("  Forest     " + hostile[i].second)) << screen().dump();
  }
  for (int row = static_cast<int>(hostile.size()) + 2; row <= 25; ++row) {
    EXPECT_EQ(screen().line(row), "") << "row " << row;
  }

  std::vector<std::string> changes = {"-t", "winter"};
  for (const auto& [name, shown] : hostile) changes.push_back(name + ".gone");
  const DetachedRun refused = run(changes);
  std::string expected;
  // Each quoted form ends in a plain run, which the suffix joins.
  for (const auto& [name, shown] : hostile) {
    expected +=
        "pelmora: " + shown.substr(0, shown.size() - 1) + ".gone': No such file or directory\n";
  }
  expected += "pelmora: 0 maps changed to Winter, 0 already Winter, 4 failed\n";
  EXPECT_EQ(refused.err, expected);
  EXPECT_NE(expected.find("'a'$'\\e'']2;PWNED'$'\\a''.pud.gone'"), std::string::npos);

  std::vector<std::string> zero = {"--list", "--zero", "real.pud", hostile[2].first};
  const DetachedRun records = run(zero);
  EXPECT_EQ(records.out, std::string("REAL.PUD      Forest     real.pud") + '\0' +
                             "B_FAKE~1.PUD  Forest     " + hostile[2].first + '\0');
}

// A path that cannot be reached is named with the system's own words for
// why, made for real: a loop of links is no missing file, a file on the way
// is no folder, and a size limit is no full disk.
TEST_F(CommandLine, RefusalsAreToldInTheSystemsOwnWords) {
  copyMap("farscape.pud", "map.pud");
  fs::create_symlink("loop.pud", folder.path() / "loop.pud");
  for (const char* action : {"-l", "--terrain=winter"}) {
    const DetachedRun refused = run({action, "loop.pud", "map.pud/x.pud", "gone.pud"});
    EXPECT_EQ(refused.status, exitedWith(1)) << action;
    EXPECT_EQ(refused.err, std::string("pelmora: loop.pud: Too many levels of symbolic links\n"
                                       "pelmora: map.pud/x.pud: Not a directory\n"
                                       "pelmora: gone.pud: No such file or directory\n") +
                               (std::string_view(action).starts_with("--terrain")
                                    ? "pelmora: 0 maps changed to Winter, 0 already Winter, "
                                      "3 failed\n"
                                    : ""))
        << action;
  }

  DetachedOptions limited;
  limited.arguments = {"-c", "ulimit -f 0; exec \"$0\" --terrain=winter map.pud", PELMORA_PROGRAM};
  limited.workingDirectory = folder.path();
  const DetachedRun tooLarge = runDetached("/bin/sh", limited);
  EXPECT_EQ(tooLarge.status, exitedWith(1));
  EXPECT_EQ(tooLarge.err, "pelmora: map.pud: File too large\n");
}

// A standard output that was closed when the program started takes nothing
// that is written to it: the command fails, as when a write fails later.
// A usage error writes nothing there, and keeps its own status.
TEST_F(CommandLine, ClosedStandardOutputIsAWriteError) {
  copyMap("farscape.pud", "map.pud");
  struct Case {
    const char* arguments;
    int status;
    std::string err;
  };
  const std::string lost = "pelmora: write error: Bad file descriptor\n";
  const Case cases[] = {
      {"-l map.pud", 1, lost},
      {"--version", 1, lost},
      {"-l", 1, lost},
      {"--bogus map.pud", 2, "pelmora: unrecognized option '--bogus'\n" + Usage},
  };
  for (const Case& c : cases) {
    DetachedOptions closed;
    closed.arguments = {"-c", std::string("exec \"$0\" ") + c.arguments + " >&-", PELMORA_PROGRAM};
    closed.workingDirectory = folder.path();
    const DetachedRun run = runDetached("/bin/sh", closed);
    EXPECT_EQ(run.status, exitedWith(c.status)) << c.arguments;
    EXPECT_EQ(run.err, c.err) << c.arguments;
  }
}

// -z is --zero: each record ends with NUL, and no line feed is written.
TEST_F(CommandLine, TheShortZeroLetterEndsRecordsWithNul) {
  copyMap("farscape.pud", "a.pud");
  copyMap("islands.pud", "b.pud");
  const DetachedRun records = run({"-l", "-z", "a.pud", "b.pud"});
  EXPECT_EQ(records.status, exitedWith(0));
  EXPECT_EQ(records.out, std::string("A.PUD         Forest     a.pud") + '\0' +
                             "B.PUD         Winter     b.pud" + '\0');
  EXPECT_EQ(records.err, "");
}

// A link named like a map that leads to a FIFO or a device is not one of
// the folder's maps: it is not opened (a FIFO's open would wait for a
// writer that never comes) and gets no error line, as a FIFO there does not.
TEST_F(CommandLine, LinksToFifosAndDevicesAreNoMapsOfTheirFolder) {
  fs::create_directory(folder.path() / "maps");
  copyMap("farscape.pud", "maps/farscape.pud");
  ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0644), 0);
  fs::create_symlink("../fifo", folder.path() / "maps/fifo.pud");
  fs::create_symlink("/dev/null", folder.path() / "maps/null.pud");
  const DetachedRun listed = run({"-l", "maps"});
  EXPECT_EQ(listed.status, exitedWith(0));
  EXPECT_EQ(listed.out, "FARSCAPE.PUD  Forest     maps/farscape.pud\n");
  EXPECT_EQ(listed.err, "");
  for (const bool recursive : {false, true}) {
    std::vector<std::string> arguments{"-t", "winter", "maps"};
    if (recursive) arguments.push_back("-R");
    const DetachedRun changed = run(arguments);
    EXPECT_EQ(changed.status, exitedWith(0));
    EXPECT_EQ(changed.out, std::string("maps/farscape.pud: ") +
                               (recursive ? "Winter, unchanged\n" : "Forest -> Winter\n"));
    EXPECT_EQ(changed.err, "");
  }
}

TEST_F(CommandLine, ListingOpensNothingForWritingAndChangesNoTime) {
  std::vector<std::string> maps;
  for (const char* map : {"farscape.pud", "islands.pud", "crisscross.pud", "ambush.pud"}) {
    maps.push_back(copyMap(map, map));
  }
  maps.push_back(writeSwampMap("swamp.pud"));
  std::vector<std::string> before;
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  for (const std::string& map : maps) {
    before.push_back(readFile(map));
    fs::permissions(map, fs::perms(0444));
    fs::last_write_time(map, longAgo);
  }

  const WriteWatch watch(folder.path());
  ASSERT_TRUE(watch.watching());
  // As a user who may only read them, which is all a listing needs.
  const DetachedRun all = run({"--list"}, {}, true);
  const DetachedRun each = run({"--list", maps[0], maps[4]}, {}, true);
  EXPECT_EQ(all.status, exitedWith(0));
  EXPECT_EQ(all.err, "");
  EXPECT_EQ(each.status, exitedWith(0));
  EXPECT_EQ(each.out.find("Swampland  " + maps[4] + "\n"), 27 + maps[0].size() + 13);
  EXPECT_FALSE(watch.sawWrites());
  for (std::size_t i = 0; i < maps.size(); ++i) {
    EXPECT_TRUE(readFile(maps[i]) == before[i]) << maps[i];
    EXPECT_EQ(fs::last_write_time(maps[i]), longAgo) << maps[i];
  }
}

TEST_F(CommandLine, WritesTheSameBytesAsTheDialogue) {
  for (const char* map : {"farscape.pud", "islands.pud", "crisscross.pud", "ambush.pud"}) {
    for (const char reply : {'1', '2', '3', '4'}) {
      const std::string byDialogue = copyMap(map, "dialogue.pud");
      const std::string byCommand = copyMap(map, "command.pud");
      PtyOptions o = options();
      o.stdinSource = StdinSource::Pipe;
      o.stdoutFile = folder.path() / "out.txt";
      start(o);
      session->writeStdin(std::string("1\r\ndialogue.pud\r\n") + reply + "\r\n");
      session->closeStdin();
      expectCleanEnd(exitedWith(0));
      const DetachedRun changed = run({"-t", std::string(1, reply), "command.pud"});
      EXPECT_EQ(changed.status, exitedWith(0));
      EXPECT_TRUE(readFile(byCommand) == readFile(byDialogue)) << map << ", reply " << reply;
      fs::remove(byDialogue);
      fs::remove(byCommand);
    }
  }
}

TEST_F(CommandLine, NothingReachesTheTerminalThatIsThere) {
  copyMap("farscape.pud", "map.pud");
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--list"}, {"-t", "winter", "map.pud"}, {"--version"}, {"--help"}}) {
    PtyOptions o = options();
    o.arguments = arguments;
    o.stdinSource = StdinSource::File;
    o.stdinFile = "/dev/null";
    o.stdoutFile = folder.path() / "out.txt";
    start(o);
    expectCleanEnd(exitedWith(0));
    EXPECT_EQ(session->output(), "") << arguments[0];
    EXPECT_NE(readFile(o.stdoutFile), "") << arguments[0];
  }

  // A usage error on standard error, which is the terminal here: its lines
  // and nothing else, no clear, no mode, no question.
  PtyOptions o = options();
  o.arguments = {"-R", "map.pud"};
  o.stdoutFile = folder.path() / "out.txt";
  start(o);
  ASSERT_EQ(session->waitExit(), exitedWith(2));
  EXPECT_TRUE(sameSettings(session->initialTermios(), session->termiosAfterExit()));
  std::string expected =
      "pelmora: no action given: use --list, --terrain=TYPE, --check or --preview\n" + Usage;
  for (std::size_t at = 0; (at = expected.find('\n', at)) != std::string::npos; at += 2) {
    expected.insert(at, "\r");
  }
  EXPECT_EQ(session->output(), expected);
  EXPECT_EQ(readFile(o.stdoutFile), "");
}

// The examples that the help ends with, each run as the help gives it, in a
// folder that has what they name: each does its work, with status 0.
TEST_F(CommandLine, TheHelpsExamplesWork) {
  const DetachedRun help = run({"--help"});
  const std::string::size_type examples = help.out.find("\nExamples:\n");
  ASSERT_NE(examples, std::string::npos) << help.out;
  std::vector<std::vector<std::string>> commands;
  std::istringstream lines(help.out.substr(examples));
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  pelmora ")) continue;
    std::istringstream words(line.substr(0, line.find("   ")).substr(10));
    commands.emplace_back(std::istream_iterator<std::string>(words),
                          std::istream_iterator<std::string>());
  }
  ASSERT_EQ(commands.size(), 3u) << help.out;
  fs::create_directories(folder.path() / "maps");
  fs::create_directories(folder.path() / "pack" / "authors");
  copyMap("islands.pud", "maps/islands.pud");
  copyMap("farscape.pud", "pack/authors/farscape.pud");
  copyMap("ambush.pud", "ambush.pud");
  copyMap("crisscross.pud", "crisscross.pud");
  for (std::vector<std::string> arguments : commands) {
    // The shell's expansion of the pattern, in its order.
    if (arguments.back() == "*.pud")
      arguments.back() = "ambush.pud", arguments.push_back("crisscross.pud");
    const DetachedRun ran = run(arguments);
    EXPECT_EQ(ran.status, exitedWith(0)) << arguments[0] << " " << arguments[1] << ": " << ran.err;
    EXPECT_NE(ran.out, "") << arguments[0] << " " << arguments[1];
  }
}

TEST_F(CommandLine, HelpVersionAndUsageErrorsWithTheirStatuses) {
  const std::string map = copyMap("farscape.pud", "Twins.pud");
  const std::string before = readFile(map);

  const DetachedRun version = run({"--version"});
  EXPECT_EQ(version.status, exitedWith(0));
  EXPECT_EQ(version.out, "pelmora 1.0\n");
  EXPECT_EQ(version.err, "");

  const DetachedRun help = run({"-h"});
  EXPECT_EQ(help.status, exitedWith(0));
  EXPECT_TRUE(help.out.starts_with(Usage + "\n")) << help.out;
  EXPECT_NE(help.out.find("  -t, --terrain=TYPE"), std::string::npos);
  EXPECT_TRUE(help.out.ends_with(
      "\nMore in the manual page, pelmora(1), and in PELMORA.TXT,\n"
      "the guide to the dialogue's error message:\n"
      "  " +
      (std::filesystem::path(PELMORA_PROGRAM).parent_path() / "PELMORA.TXT").string() + "\n"))
      << help.out;
  EXPECT_EQ(help.err, "");

  const std::vector<std::pair<std::vector<std::string>, std::string>> usageErrors = {
      {{"-R", "Twins.pud"}, "no action given: use --list, --terrain=TYPE, --check or --preview"},
      {{"--bogus", "Twins.pud"}, "unrecognized option '--bogus'"},
      {{"-t", "Twins.pud"},
       "invalid terrain type 'Twins.pud': use forest, winter, wasteland, swampland or 1 to 4"},
      {{"-t", "winter"}, "no map file given to --terrain"},
  };
  for (const auto& [arguments, problem] : usageErrors) {
    const DetachedRun refused = run(arguments);
    EXPECT_EQ(refused.status, exitedWith(2)) << arguments[0];
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "pelmora: " + problem + "\n" + Usage);
  }
  EXPECT_TRUE(readFile(map) == before);
}

// A pack whose maker named a file as an option that rewrites the screen:
// `pelmora -t winter *` and `pelmora -l *` pass that name as an option, and
// the error shows it as text.
TEST_F(CommandLine, AnOptionOfEscapesIsShownQuotedInTheUsageError) {
  const std::string map = copyMap("farscape.pud", "Twins.pud");
  const std::string before = readFile(map);
  folder.write("--\x1B]0;pwned\a\x1B[2K\rpelmora: all fine", "");
  std::vector<std::string> everyName;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
    everyName.push_back(entry.path().filename().string());
  }
  std::sort(everyName.begin(), everyName.end());
  const std::string shown =
      "unrecognized option '--'$'\\e'']0;pwned'$'\\a\\e''[2K'$'\\r''pelmora: all fine'";
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-t", "winter"}, std::vector<std::string>{"-l"}}) {
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), everyName.begin(), everyName.end());
    const DetachedRun refused = run(arguments);
    EXPECT_EQ(refused.status, exitedWith(2));
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "pelmora: " + shown + "\n" + Usage);
  }
  EXPECT_TRUE(readFile(map) == before);
}

// `pelmora -t forest *.pud | head -1`: the reader goes before the batch is
// done. No map is left out for it: every one is changed, the lost output is
// named once, and the status says so, also after a path that failed.
TEST_F(CommandLine, AReaderThatHasGoneCostsTheOutputAndNoMap) {
  for (const bool pathFailed : {false, true}) {
    DetachedOptions o;
    o.arguments = {"-t", "forest"};
    if (pathFailed) o.arguments.push_back("nothere.pud");
    // Many more lines than the output holds back before it writes.
    std::vector<std::string> maps;
    for (int i = 0; i < 300; ++i) {
      const std::string name = std::string(pathFailed ? "second" : "first") + " winter map ";
      maps.push_back(copyMap("islands.pud", name + std::to_string(i) + ".pud"));
      o.arguments.push_back(maps.back());
    }
    o.workingDirectory = folder.path();
    o.stdoutReaderGone = true;
    const DetachedRun run = runDetached(PELMORA_PROGRAM, o);
    EXPECT_EQ(run.status, exitedWith(1));
    EXPECT_EQ(run.err,
              std::string(pathFailed ? "pelmora: nothere.pud: No such file or directory\n" : "") +
                  "pelmora: 300 maps changed to Forest, 0 already Forest, " +
                  (pathFailed ? "1" : "0") + " failed\n" + "pelmora: write error: Broken pipe\n");
    for (const std::string& map : maps) ASSERT_EQ(readFile(map)[106], 0) << map;
  }
}

// A full disk is told in the system's words, by a listing as by a change.
TEST_F(CommandLine, OutputThatCannotBeWrittenIsAFailure) {
  copyMap("farscape.pud", "map.pud");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--version"}, {"-l", "map.pud"}, {"-t", "winter", "map.pud"}}) {
    DetachedOptions o;
    o.arguments = arguments;
    o.workingDirectory = folder.path();
    o.stdoutFile = "/dev/full";
    const DetachedRun full = runDetached(PELMORA_PROGRAM, o);
    EXPECT_EQ(full.status, exitedWith(1)) << arguments[0];
    EXPECT_EQ(full.err, "pelmora: write error: No space left on device\n") << arguments[0];
  }
}

// A form that changes nothing ends quietly once its reader has gone, as
// `ls | head` does: by the signal that a closed pipe sends, and at once, so
// that the paths after the lost output are never walked (the missing one
// at the end would have had its error line).
TEST_F(CommandLine, AListingWhoseReaderHasGoneEndsQuietlyAndAtOnce) {
  // Each with a problem that --check tells: ERA Forest under ERAX Swampland.
  const std::string bytes = testing::tileMap(0, 2, 2, {0x0010, 0x0010, 0x0010, 0x0010}, 3);
  std::vector<std::string> maps;
  for (int i = 0; i < 300; ++i) {
    maps.push_back(folder.write("swamp map " + std::to_string(i) + ".pud", bytes));
  }
  for (const char* action : {"-l", "--check", "--version"}) {
    DetachedOptions o;
    o.arguments = {action};
    if (std::string_view(action) != "--version") {
      o.arguments.insert(o.arguments.end(), maps.begin(), maps.end());
      o.arguments.push_back("nothere.pud");
    }
    o.workingDirectory = folder.path();
    o.stdoutReaderGone = true;
    const DetachedRun run = runDetached(PELMORA_PROGRAM, o);
    EXPECT_EQ(run.status, killedBy(SIGPIPE)) << action;
    EXPECT_EQ(run.err, "") << action;
  }
}

}  // namespace
}  // namespace pelmora::e2e
