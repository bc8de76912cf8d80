/*
 * Runs dosNamesOf over made-up folders and checks the DOS name each host name gets. The table test
 * compares small folders whole, so that every name is checked beside its neighbours, on which the
 * ~ numbers depend. The large test checks just that names are unique and their basis fits. No file
 * is touched: a folder here is a list of names.
 */
#include "mapfile/dos_names.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pelmora {
namespace {

using Folder = std::map<std::string, std::string>;  // host name -> DOS name

// Passes on the result as a map and checks what the map would hide: the strict comparison refuses
// both a wrong order and a host name given twice.
Folder dosNamesIn(const std::vector<std::string>& hostNames) {
  Folder names;
  std::string previous;
  for (const DosNamedEntry& entry : dosNamesOf(hostNames)) {
    EXPECT_LT(previous, entry.hostName) << "not in byte order";
    previous = entry.hostName;
    names[entry.hostName] = entry.dosName;
  }
  EXPECT_EQ(names.size(), hostNames.size());
  return names;
}

// "Long name A.pud" and on, in byte order, which share their first six letters; with
// `realTenth`, beside a file really named LONGN~10.PUD.
Folder numberedLongNames(int count, bool realTenth) {
  Folder folder;
  if (realTenth) folder["LONGN~10.PUD"] = "LONGN~10.PUD";
  for (int i = 0; i < count; ++i) {
    // With the real LONGN~10.PUD present, the tenth long name (i = 9, letter J) skips to 11 and
    // becomes LONGN~11.PUD.
    const int number = i + 1 + (realTenth && i >= 9 ? 1 : 0);
    // Basis and number share eight characters: LONGNA~9 fills them, so ~10 costs the basis a
    // letter.
    const std::string basis = number < 10 ? "LONGNA~" : "LONGN~";
    folder["Long name " + std::string(1, static_cast<char>('A' + i)) + ".pud"] =
        basis + std::to_string(number) + ".PUD";
  }
  return folder;
}

TEST(DosNames, OfEachFolder) {
  struct Case {
    const char* what;
    Folder folder;
  };
  // Numbers follow byte order: three spaces sort before three dots, so they get _~1 and the dots
  // _~2. Each refused character becomes one underscore: x[1]; gives X_1__. Letters outside ASCII
  // keep their case, as \x81 in J\x81RGEN shows.
  const std::vector<Case> cases = {
      {"valid names upper-cased",
       {{"readme", "README"},
        {"map.pud", "MAP.PUD"},
        {"12345678.123", "12345678.123"},
        {"J\xc3\xbcrgen.pud", "J\x81RGEN.PUD"},
        {"a~1.x", "A~1.X"}}},
      {"spaces dropped", {{"Castle 1 on 1.pud", "CASTLE~1.PUD"}, {"a b", "AB~1"}}},
      {"a long basis", {{"Watjeland.pud", "WATJEL~1.PUD"}, {"Warcraft II", "WARCRA~1"}}},
      {"characters kept", {{"(8)farscape2006.pud", "(8)FAR~1.PUD"}}},
      {"leading dots dropped", {{".hidden.pud", "HIDDEN~1.PUD"}, {"..x", "X~1"}}},
      {"inner dots dropped, the last one kept", {{"a.b.c", "AB~1.C"}}},
      {"a long extension cut", {{"map.pudx", "MAP~1.PUD"}}},
      {"an empty extension", {{"x.", "X~1"}}},
      {"refused characters",
       {{"a+b.pud", "A_B~1.PUD"}, {"x[1];.p=d", "X_1__~1.P_D"}, {"Q?*.pud", "Q__~1.PUD"}}},
      {"characters outside the code page",
       {{"\xe7\x94\xa8.pud", "_~1.PUD"}, {"\xe2\x98\xba\xc3\xa9t\xc3\xa9", "_\x82T\x82~1"}}},
      {"broken UTF-8", {{"ab\xff", "AB_~1"}}},
      {"an empty basis", {{"...", "_~2"}, {"   ", "_~1"}}},
      {"case twins: the first in byte order has the name",
       {{"MAP.PUD", "MAP.PUD"}, {"Map.pud", "MAP~1.PUD"}, {"map.pud", "MAP~2.PUD"}}},
      {"shared first letters",
       {{"Circle BNE.pud", "CIRCLE~1.PUD"}, {"Circle for Two BNE.pud", "CIRCLE~2.PUD"}}},
      {"a real name that looks like an alias",
       {{"CASTLE~1.PUD", "CASTLE~1.PUD"}, {"Castle 1 on 1.pud", "CASTLE~2.PUD"}}},
      {"other extensions do not collide",
       {{"Castle one.pud", "CASTLE~1.PUD"},
        {"Castle one.txt", "CASTLE~1.TXT"},
        {"Castle two", "CASTLE~1"}}},
      {"past ~9 the basis gives way", numberedLongNames(11, false)},
      {"an alias past ~9 next to a real one", numberedLongNames(10, true)},
  };
  for (const Case& c : cases) {
    std::vector<std::string> hostNames;
    for (const auto& [host, dos] : c.folder) hostNames.push_back(host);
    // Given in reverse, so that nothing depends on the order they come in.
    std::reverse(hostNames.begin(), hostNames.end());
    EXPECT_EQ(dosNamesIn(hostNames), c.folder) << c.what;
  }
}

// Similar long names by the thousand: each gets a name of its own, quickly.
TEST(DosNames, AreUniqueInALargeFolder) {
  std::vector<std::string> hostNames;
  for (int i = 0; i < 20000; ++i) hostNames.push_back("Similar map " + std::to_string(i) + ".pud");
  // Bytes 128 to 191 standing alone are broken UTF-8. There are 64 of them for 300 names, so host
  // names repeat here, which dosNamesIn would refuse.
  for (int i = 0; i < 300; ++i)
    hostNames.push_back("Similar" + std::string(1, char(128 + i % 64)) + "x.pud");
  std::set<std::string> seen;
  for (const DosNamedEntry& entry : dosNamesOf(hostNames)) {
    // A name without a dot fails too, since npos is far above 8. A tail like ~20000 leaves two
    // letters of the basis.
    EXPECT_LE(entry.dosName.find('.'), 8u) << entry.dosName;
    EXPECT_TRUE(seen.insert(entry.dosName).second) << entry.dosName;
  }
}

}  // namespace
}  // namespace pelmora
