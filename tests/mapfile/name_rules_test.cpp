#include "mapfile/name_rules.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "failure/run_time_failure.hpp"

namespace pelmora {
namespace {

// Outcomes as text, so that a wrong one shows what it was.
std::string Fails(FailureKind kind) {
  return "fails: " + std::string(describe(kind));
}
std::string Names(Device device) {
  return "device " + std::to_string(static_cast<int>(device));
}

const std::string BadName = Fails(FailureKind::BadFileName);
const std::string NoDrive = Fails(FailureKind::DeviceUnavailable);

// C: is current, in GAMES\WAR2; A: is in MAPS; D: cannot tell its current
// directory; E: stands at its root; there is no drive B:.
DriveTable testDrives() {
  DriveTable table;
  table.currentDrive = 'C';
  table.drives['C'] = Drive{"GAMES\\WAR2"};
  table.drives['A'] = Drive{"MAPS"};
  table.drives['D'] = Drive{std::nullopt};
  table.drives['E'] = Drive{""};
  return table;
}

std::string outcomeOf(const std::string& typed) {
  try {
    const ResolvedName name = resolveName(typed, testDrives());
    if (!name.device) return name.text;
    EXPECT_EQ(name.text, typed) << "a device name is kept as typed";
    return Names(*name.device);
  } catch (const RunTimeFailure& failure) {
    return Fails(failure.kind());
  }
}

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

struct RuleCase {
  std::string typed;
  std::string expected;
};

// "\ABCDEFGH" thirteen times: with "C:" in front, 120 characters.
const std::string Deep = "\\" + repeated("ABCDEFGH\\", 13);
// Typed relative to C:'s current directory, "C:\GAMES\WAR2\" (14), to 122.
const std::string DeepHere = repeated("ABCDEFGH\\", 12);

const std::vector<RuleCase> Rules = {
    // Upper-casing, a to z only; a blank is an ordinary character.
    {"map.pud", "C:\\GAMES\\WAR2\\MAP.PUD"},
    {"MAP.PUD", "C:\\GAMES\\WAR2\\MAP.PUD"},
    {"\x84rger.pud", "C:\\GAMES\\WAR2\\\x84RGER.PUD"},
    {"my map.pud", "C:\\GAMES\\WAR2\\MY MAP.PUD"},
    {"a\x7f.pud", "C:\\GAMES\\WAR2\\A\x7f.PUD"},

    // Drives and their current directories.
    {"c:map.pud", "C:\\GAMES\\WAR2\\MAP.PUD"},
    {"C:\\map.pud", "C:\\MAP.PUD"},
    {"a:b.pud", "A:\\MAPS\\B.PUD"},
    {"A:\\b.pud", "A:\\B.PUD"},
    {"a:", "A:\\MAPS\\"},
    {"e:map.pud", "E:\\MAP.PUD"},
    {"b:x.pud", NoDrive},
    {"b:\\x.pud", NoDrive},
    {"1:x.pud", NoDrive},
    {"d:x.pud", NoDrive},
    {"d:", NoDrive},
    {"d:\\x.pud", "D:\\X.PUD"},  // the current directory is not needed

    // Separators stay as typed.
    {"/maps/w.pud", "C:/MAPS/W.PUD"},
    {"maps/sub\\w.pud", "C:\\GAMES\\WAR2\\MAPS/SUB\\W.PUD"},

    // "." and "..", the current directory's components included.
    {"maps\\..\\w.pud", "C:\\GAMES\\WAR2\\W.PUD"},
    {".\\w.pud", "C:\\GAMES\\WAR2\\W.PUD"},
    {"\\maps\\.\\w.pud", "C:\\MAPS\\W.PUD"},
    {"a/b\\..\\c", "C:\\GAMES\\WAR2\\A/C"},
    {"maps\\.", "C:\\GAMES\\WAR2\\MAPS\\"},
    {"..\\w.pud", "C:\\GAMES\\W.PUD"},
    {"..\\..\\w.pud", "C:\\W.PUD"},
    {"..\\..\\..\\w.pud", BadName},
    {"\\..\\w.pud", BadName},
    {"e:..\\w.pud", BadName},
    {"...\\w.pud", BadName},
    {"maps\\...", BadName},
    {".x\\w.pud", BadName},
    {"..x", BadName},
    {".pud", BadName},

    // The 8.3 form.
    {"abcdefghij", "C:\\GAMES\\WAR2\\ABCDEFGH.IJ"},
    {"abcdefgh.pud", "C:\\GAMES\\WAR2\\ABCDEFGH.PUD"},
    {"map.pudfile", "C:\\GAMES\\WAR2\\MAP.PUD"},
    {"campaign maps\\w.pud", "C:\\GAMES\\WAR2\\CAMPAIGN. MA\\W.PUD"},
    {"long_name_here.pud", BadName},
    {"abcdefghi.pud", BadName},
    {"x.y.z", BadName},
    {"x..y", BadName},

    // Patterns fail, also where their character would have been dropped.
    {"x*.pud", BadName},
    {"m?p.pud", BadName},
    {"*.*", BadName},
    {"map.pudx*", BadName},

    // Refused characters; ':' is refused anywhere but after the drive.
    {"a+b.pud", BadName},
    {"a;b.pud", BadName},
    {"a\x1f.pud", BadName},
    {"\x01", BadName},
    {"ab:c", BadName},
    {"c:x:y", BadName},

    // At most 129 characters, the current directory and an inserted dot
    // counted, dropped characters not; the limit is on the resolved text.
    {Deep + "ABCDE.PUD", "C:" + Deep + "ABCDE.PUD"},
    {Deep + "ABCDEF.PUD", BadName},
    {Deep + "abcde.pudxyz", "C:" + Deep + "ABCDE.PUD"},
    {Deep + "ABCDEFGHI", BadName},
    {DeepHere + "abcdefg", "C:\\GAMES\\WAR2\\" + DeepHere + "ABCDEFG"},
    {DeepHere + "abcdefgh", BadName},
    {"\\" + repeated("x\\..\\", 30) + "w.pud", "C:\\W.PUD"},

    // Device names: five characters or more, the fifth a colon.
    {"KYBD:", Names(Device::Kybd)},
    {"kybd:", Names(Device::Kybd)},
    {"Scrn:", Names(Device::Scrn)},
    {"cons:", Names(Device::Cons)},
    {"COM1:", Names(Device::Com1)},
    {"com2:9600,n,8,1", Names(Device::Com2)},
    {"lpt1:", Names(Device::Lpt1)},
    {"LPT2:", Names(Device::Lpt2)},
    {"lpt3:", Names(Device::Lpt3)},
    {"PIPE:", Names(Device::Pipe)},
    {"KYBD", "C:\\GAMES\\WAR2\\KYBD"},
    {"lpt1", "C:\\GAMES\\WAR2\\LPT1"},
    {"LPT4:", BadName},
    {"KYBDX:", BadName},
    {"c:kybd:", BadName},
};

TEST(NameRules, ResolveTypedNamesOrRefuseThem) {
  for (const RuleCase& rule : Rules) {
    EXPECT_EQ(outcomeOf(rule.typed), rule.expected) << "typed: " << rule.typed;
  }
}

// A resolved name carries what its text spells, so that whoever walks it
// need not split the text again: the drive, each component after a
// separator (empty where separators meet or end the name), and how many of
// them are still the current directory's.
TEST(NameRules, AResolvedNameCarriesItsComponents) {
  struct Case {
    std::string typed;
    char drive;
    std::vector<std::string> components;
    std::optional<std::size_t> directoryComponents;
  };
  const std::vector<Case> cases = {
      {"map.pud", 'C', {"GAMES", "WAR2", "MAP.PUD"}, 2},
      {"a:b.pud", 'A', {"MAPS", "B.PUD"}, 1},
      {"a:", 'A', {"MAPS", ""}, 1},
      {"e:map.pud", 'E', {"MAP.PUD"}, 0},
      {"e:", 'E', {""}, 0},
      {"C:\\map.pud", 'C', {"MAP.PUD"}, std::nullopt},
      {"\\", 'C', {""}, std::nullopt},
      {"d:\\x.pud", 'D', {"X.PUD"}, std::nullopt},
      {"/maps/w.pud", 'C', {"MAPS", "W.PUD"}, std::nullopt},
      {"maps/sub\\w.pud", 'C', {"GAMES", "WAR2", "MAPS", "SUB", "W.PUD"}, 2},
      {"maps\\.", 'C', {"GAMES", "WAR2", "MAPS", ""}, 2},
      {"maps\\\\w.pud", 'C', {"GAMES", "WAR2", "MAPS", "", "W.PUD"}, 2},
      {"maps\\\\..\\w.pud", 'C', {"GAMES", "WAR2", "MAPS", "W.PUD"}, 2},
      {"..\\w.pud", 'C', {"GAMES", "W.PUD"}, 1},
      {"..", 'C', {"GAMES", ""}, 1},
      {"..\\..\\w.pud", 'C', {"W.PUD"}, 0},
      {"..\\..\\games\\war2\\w.pud", 'C', {"GAMES", "WAR2", "W.PUD"}, 0},
      {"x\\..\\..\\w.pud", 'C', {"GAMES", "W.PUD"}, 1},
      {"\\" + repeated("x\\..\\", 30) + "w.pud", 'C', {"W.PUD"}, std::nullopt},
      {"campaign maps\\abcdefghij", 'C', {"GAMES", "WAR2", "CAMPAIGN. MA", "ABCDEFGH.IJ"}, 2},
  };
  for (const Case& c : cases) {
    const ResolvedName name = resolveName(c.typed, testDrives());
    EXPECT_EQ(name.drive, c.drive) << c.typed;
    EXPECT_EQ(name.components, c.components) << c.typed;
    EXPECT_EQ(name.directoryComponents, c.directoryComponents) << c.typed;
  }
  const ResolvedName device = resolveName("lpt1:", testDrives());
  EXPECT_TRUE(device.components.empty());
  EXPECT_EQ(device.directoryComponents, std::nullopt);
}

TEST(NameRules, EveryRefusedCharacterFails) {
  for (char c : std::string("\"+,:;<=>[]|\t\x1b")) {
    EXPECT_EQ(outcomeOf(std::string("ab") + c + "c"), BadName) << "character " << int(c);
  }
}

}  // namespace
}  // namespace pelmora
