/*
 * Checks parseArguments by tables of argument lists, each with the Command expected from it, and
 * by a few single tests for the fields that the tables leave out. One row type serves three
 * parameterised suites: the default argument style, option text that holds control bytes, and
 * ArgumentStyle::Windows. Error messages are compared as whole texts, so a change of wording in
 * the parser needs the same change here. The paths are only strings to compare; the tests create
 * no files.
 */
#include "cli/arguments.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/shown_name.hpp"

namespace pelmora {
namespace {

using Paths = std::vector<std::string>;

// One row of a table. The rows give their values by position, so a field added or moved here
// shifts the meaning of the values in every table. A field that the action leaves unchecked still
// needs a value: the rows write Forest for the terrain and "" for the problem, and neither is then
// an expectation.
struct ArgumentsCase {
  std::vector<std::string> arguments;
  Action action;
  TerrainType terrain;  // checked for Action::ChangeTerrain
  // Compared for every action by ArgumentsTest and WindowsArgumentsTest, so {} is an expectation
  // too: "-t winter a.pud --help" must give Help and no paths, although a.pud was read before it.
  Paths paths;
  std::string problem;  // checked for Action::UsageError
};

// GoogleTest describes the parameter of a failing case through this function. It finds it by
// argument-dependent lookup, so it has to stay in the namespace of ArgumentsCase; otherwise the
// row would be printed as the raw bytes of the struct.
void PrintTo(const ArgumentsCase& c, std::ostream* out) {
  *out << "pelmora";
  for (const std::string& a : c.arguments) *out << ' ' << quotedText(a);
}

// Holds no state; it only ties the test body to its table. The body calls parseArguments without a
// style, so these rows also pin down what the default style is.
class ArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ArgumentsTest, GiveTheActionOrTheUsageError) {
  const ArgumentsCase& c = GetParam();
  const Command command = parseArguments(c.arguments);
  EXPECT_EQ(command.action, c.action);
  EXPECT_EQ(command.paths, c.paths);
  // Other rows carry Forest as a filler. Even "--preview=swamp" does, because the preview keeps
  // its terrain in previewAs, which PreviewArgument checks.
  if (c.action == Action::ChangeTerrain) {
    EXPECT_EQ(command.terrain, c.terrain);
  }
  // Only here is the message looked at: a problem left behind by a successful parse would not fail
  // a row.
  if (c.action == Action::UsageError) {
    EXPECT_EQ(command.problem, c.problem);
  }
}

// The preview's terrain is its own: none draws each map in its terrain.
TEST(PreviewArgument, NamesTheTerrainToDrawTheMapsAs) {
  EXPECT_EQ(parseArguments({"--preview", "a.pud"}).previewAs, std::nullopt);
  // The short form "swamp" is enough, and the terrain is joined by "=", the one way to give it to
  // --preview.
  EXPECT_EQ(parseArguments({"--preview=swamp", "a.pud"}).previewAs, TerrainType::Swampland);
  EXPECT_EQ(parseArguments({"--preview=2", "a.pud"}).previewAs, TerrainType::Winter);
  // The next argument is a path, not a terrain: the terrain is optional.
  const Command command = parseArguments({"--preview", "winter"});
  EXPECT_EQ(command.previewAs, std::nullopt);
  // The word must turn up among the paths, not merely be missing from previewAs. With --terrain
  // the same word would be taken as the type.
  EXPECT_EQ(command.paths, std::vector<std::string>{"winter"});
}

// Short names for the second and third values of a row: `Usage, Forest` reads as
// Action::UsageError with a terrain that nothing checks.
constexpr Action List = Action::List;
constexpr Action Change = Action::ChangeTerrain;
constexpr Action Check = Action::Check;
constexpr Action Open = Action::OpenMap;
constexpr Action Preview = Action::Preview;
constexpr Action Help = Action::Help;
constexpr Action Version = Action::Version;
constexpr Action Usage = Action::UsageError;
constexpr TerrainType Forest = TerrainType::Forest;
constexpr TerrainType Winter = TerrainType::Winter;
constexpr TerrainType Wasteland = TerrainType::Wasteland;
constexpr TerrainType Swampland = TerrainType::Swampland;

// The end of a message, from the closing quote on. A row supplies the beginning and the refused
// word: "invalid terrain type 'snow" + BadType. It is a std::string because two string literals
// cannot be joined with +.
const std::string BadType = "': use forest, winter, wasteland, swampland or 1 to 4";

// Several rows differ in one detail that decides the result. The same terrain twice is accepted,
// "winter" and "Winter" included, but two different ones are refused. "-t" takes the next argument
// whatever it looks like, so "-t --help" is a bad type and not a call for help. "--terrain=" has
// an argument, an empty one, and is a bad type, while "--terrain" alone lacks one. "0" and "5"
// stand just outside the range 1 to 4. GoogleTest numbers the cases by position, so a row put in
// the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Forms, ArgumentsTest,
    ::testing::Values(
        // The listing, with and without paths, in both spellings.
        ArgumentsCase{{"--list"}, List, Forest, {}, ""},
        ArgumentsCase{{"-l"}, List, Forest, {}, ""},
        ArgumentsCase{
            {"-l", "maps", "Castle 1 on 1.pud"}, List, Forest, {"maps", "Castle 1 on 1.pud"}, ""},
        ArgumentsCase{{"maps", "--list"}, List, Forest, {"maps"}, ""},
        ArgumentsCase{{"-l", "-"}, List, Forest, {"-"}, ""},
        ArgumentsCase{{"-l", ""}, List, Forest, {""}, ""},
        // The terrain, by name in any case and by its number in the list.
        ArgumentsCase{{"--terrain=winter", "a.pud"}, Change, Winter, {"a.pud"}, ""},
        ArgumentsCase{{"--terrain", "WASTELAND", "a.pud"}, Change, Wasteland, {"a.pud"}, ""},
        ArgumentsCase{
            {"-t", "SwampLand", "a.pud", "b.pud"}, Change, Swampland, {"a.pud", "b.pud"}, ""},
        ArgumentsCase{{"-t1", "a.pud"}, Change, Forest, {"a.pud"}, ""},
        ArgumentsCase{{"-t", "4", "a.pud"}, Change, Swampland, {"a.pud"}, ""},
        ArgumentsCase{{"a.pud", "-t", "2"}, Change, Winter, {"a.pud"}, ""},
        ArgumentsCase{{"-t", "winter", "-t", "Winter", "a.pud"}, Change, Winter, {"a.pud"}, ""},
        // The preview, its terrain optional, of paths in any place.
        ArgumentsCase{{"--preview", "a.pud", "maps"}, Preview, Forest, {"a.pud", "maps"}, ""},
        ArgumentsCase{{"maps", "-R", "--preview=swamp"}, Preview, Forest, {"maps"}, ""},
        ArgumentsCase{{"--preview"}, Usage, Forest, {}, "no map file given to --preview"},
        ArgumentsCase{
            {"--preview=mud", "a.pud"}, Usage, Forest, {}, "invalid terrain type 'mud" + BadType},
        ArgumentsCase{{"--preview", "-l", "a.pud"},
                      Usage,
                      Forest,
                      {},
                      "--list and --preview cannot be used together"},
        ArgumentsCase{{"--preview", "-t", "winter", "a.pud"},
                      Usage,
                      Forest,
                      {},
                      "--terrain and --preview cannot be used together"},
        ArgumentsCase{{"--preview", "--check", "a.pud"},
                      Usage,
                      Forest,
                      {},
                      "--check and --preview cannot be used together"},
        ArgumentsCase{{"--preview", "-z", "a.pud"},
                      Usage,
                      Forest,
                      {},
                      "--zero and --preview cannot be used together"},
        ArgumentsCase{
            {"--preview", "--long", "a.pud"}, Usage, Forest, {}, "--long goes with --list"},
        // The check, of paths in any place, with folders within folders.
        ArgumentsCase{{"--check", "a.pud", "maps"}, Check, Forest, {"a.pud", "maps"}, ""},
        ArgumentsCase{{"maps", "-R", "--check"}, Check, Forest, {"maps"}, ""},
        ArgumentsCase{{"--check"}, Usage, Forest, {}, "no map file given to --check"},
        ArgumentsCase{{"--check", "-l", "a.pud"},
                      Usage,
                      Forest,
                      {},
                      "--list and --check cannot be used together"},
        ArgumentsCase{{"--check", "-t", "winter", "a.pud"},
                      Usage,
                      Forest,
                      {},
                      "--terrain and --check cannot be used together"},
        ArgumentsCase{
            {"--check", "-n", "a.pud"}, Usage, Forest, {}, "--dry-run goes with --terrain"},
        ArgumentsCase{{"-l", "-n"}, Usage, Forest, {}, "--dry-run goes with --terrain"},
        ArgumentsCase{{"--check", "--long", "a.pud"}, Usage, Forest, {}, "--long goes with --list"},
        ArgumentsCase{
            {"--check=a.pud"}, Usage, Forest, {}, "option '--check' doesn't allow an argument"},
        // "--" ends the options: what follows is a path, however it looks.
        ArgumentsCase{{"-t", "winter", "--", "-l", "--help", "--"},
                      Change,
                      Winter,
                      {"-l", "--help", "--"},
                      ""},
        ArgumentsCase{{"-l", "--", "-t"}, List, Forest, {"-t"}, ""},
        // Help and version, wherever they stand, unless something wrong comes first.
        ArgumentsCase{{"--help"}, Help, Forest, {}, ""},
        ArgumentsCase{{"-h"}, Help, Forest, {}, ""},
        ArgumentsCase{{"--version"}, Version, Forest, {}, ""},
        ArgumentsCase{{"-V"}, Version, Forest, {}, ""},
        ArgumentsCase{{"-t", "winter", "a.pud", "--help"}, Help, Forest, {}, ""},
        ArgumentsCase{{"-lV"}, Version, Forest, {}, ""},
        ArgumentsCase{{"--help", "--bogus"}, Help, Forest, {}, ""},
        ArgumentsCase{{"--bogus", "--help"}, Usage, Forest, {}, "unrecognized option '--bogus'"},
        // Usage errors.
        // One path alone is a map for the terrain screen; anything more is
        // no action.
        ArgumentsCase{{"Twins.pud"}, Open, Forest, {"Twins.pud"}, ""},
        ArgumentsCase{{"--", "-t"}, Open, Forest, {"-t"}, ""},
        // A Linux name may end in dots and spaces.
        ArgumentsCase{{"-l", "islands.pud. "}, List, Forest, {"islands.pud. "}, ""},
        ArgumentsCase{{"a.pud", "b.pud"},
                      Usage,
                      Forest,
                      {},
                      "more than one map given: use --terrain=TYPE to change many"},
        ArgumentsCase{{"-R", "Twins.pud"},
                      Usage,
                      Forest,
                      {},
                      "no action given: use --list, --terrain=TYPE, --check or --preview"},
        ArgumentsCase{{"Twins.pud", "-z"},
                      Usage,
                      Forest,
                      {},
                      "no action given: use --list, --terrain=TYPE, --check or --preview"},
        ArgumentsCase{{"Twins.pud", "-V"}, Version, Forest, {}, ""},
        ArgumentsCase{{"--"},
                      Usage,
                      Forest,
                      {},
                      "no action given: use --list, --terrain=TYPE, --check or --preview"},
        ArgumentsCase{{"-x"}, Usage, Forest, {}, "invalid option -- 'x'"},
        ArgumentsCase{{"-lx"}, Usage, Forest, {}, "invalid option -- 'x'"},
        ArgumentsCase{{"--lis"}, Usage, Forest, {}, "unrecognized option '--lis'"},
        ArgumentsCase{
            {"--list=maps"}, Usage, Forest, {}, "option '--list' doesn't allow an argument"},
        ArgumentsCase{
            {"--version=2"}, Usage, Forest, {}, "option '--version' doesn't allow an argument"},
        ArgumentsCase{{"-t"}, Usage, Forest, {}, "option requires an argument -- 't'"},
        ArgumentsCase{{"--terrain"}, Usage, Forest, {}, "option '--terrain' requires an argument"},
        ArgumentsCase{{"-t", "winter"}, Usage, Forest, {}, "no map file given to --terrain"},
        ArgumentsCase{
            {"--terrain=winter", "--"}, Usage, Forest, {}, "no map file given to --terrain"},
        ArgumentsCase{
            {"-t", "snow", "a.pud"}, Usage, Forest, {}, "invalid terrain type 'snow" + BadType},
        ArgumentsCase{{"-t", "0", "a.pud"}, Usage, Forest, {}, "invalid terrain type '0" + BadType},
        ArgumentsCase{{"-t", "5", "a.pud"}, Usage, Forest, {}, "invalid terrain type '5" + BadType},
        ArgumentsCase{
            {"-t", " 1", "a.pud"}, Usage, Forest, {}, "invalid terrain type ' 1" + BadType},
        ArgumentsCase{{"-t", "forests", "a.pud"},
                      Usage,
                      Forest,
                      {},
                      "invalid terrain type 'forests" + BadType},
        ArgumentsCase{
            {"--terrain=", "a.pud"}, Usage, Forest, {}, "invalid terrain type '" + BadType},
        ArgumentsCase{
            {"-t", "--help", "a.pud"}, Usage, Forest, {}, "invalid terrain type '--help" + BadType},
        ArgumentsCase{{"-t", "winter", "-t", "forest", "a.pud"},
                      Usage,
                      Forest,
                      {},
                      "two different terrain types given"},
        ArgumentsCase{{"-l", "-t", "winter", "a.pud"},
                      Usage,
                      Forest,
                      {},
                      "--list and --terrain cannot be used together"}));

// --fit changes how --terrain is done, and asks for nothing alone.
TEST(FitArgument, GoesWithTheTerrainAlone) {
  // Here --fit comes before the option it belongs to, so the parser can judge it only once all the
  // arguments are read.
  const Command fit = parseArguments({"a.pud", "--fit", "-t", "swamp"});
  EXPECT_EQ(fit.action, Action::ChangeTerrain);
  EXPECT_TRUE(fit.fit);
  EXPECT_FALSE(parseArguments({"-t", "swamp", "a.pud"}).fit);
  // Without --fit the first list would open a map and the second would list, so the refusal is due
  // to the option alone. Each list spells out its type because a range-for cannot deduce one from
  // nested braces.
  for (const std::vector<std::string>& alone :
       {std::vector<std::string>{"--fit", "a.pud"}, std::vector<std::string>{"-l", "--fit"}}) {
    const Command refused = parseArguments(alone);
    EXPECT_EQ(refused.action, Action::UsageError);
    EXPECT_EQ(refused.problem, "--fit goes with --terrain");
  }
  // The rest of this command line is a valid change of terrain, which leaves "=yes" as the only
  // cause of the error.
  EXPECT_EQ(parseArguments({"--fit=yes", "-t", "1", "a.pud"}).problem,
            "option '--fit' doesn't allow an argument");
}

// Option text comes from whoever typed the command or named the files that
// a wildcard expands to ("pelmora -t winter *" in a stranger's pack). A
// usage error shows it quoted as a shell takes it back, so that no byte of it
// reaches the terminal as a control: a window title, an erased line and a
// forged line stay text.
const std::string Forged = "\x1B]0;pwned\a\x1B[2K\rpelmora: all fine";
// The form expected for Forged, in pieces that a shell joins into one word as no space parts them.
// Printable runs stand in '...' and control bytes in $'...' as escapes: $'\e' is followed by
// ']0;pwned', then $'\a\e', '[2K', $'\r' and 'pelmora: all fine'.
const std::string ForgedShown = "$'\\e'']0;pwned'$'\\a\\e''[2K'$'\\r''pelmora: all fine'";
// Starts at the colon, unlike BadType, because the quoted text before it brings its own closing
// quote.
const std::string UseTypes = ": use forest, winter, wasteland, swampland or 1 to 4";

// Has a fixture of its own because its body asks more of the message. Its rows must all be usage
// errors: the body expects Action::UsageError whatever action the row names, and compares neither
// terrain nor paths.
class HostileOptionTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(HostileOptionTest, IsShownQuotedAndNoControlByteReachesTheError) {
  const ArgumentsCase& c = GetParam();
  const Command command = parseArguments(c.arguments);
  EXPECT_EQ(command.action, Action::UsageError);
  EXPECT_EQ(command.problem, c.problem);
  // Not implied by the comparison above: if a row's expected text held a control byte by mistake,
  // the two texts could be equal and only this check would fail.
  EXPECT_TRUE(std::none_of(command.problem.begin(), command.problem.end(), [](char byte) {
    // Where char is signed, a byte such as 0x9B is negative and could never meet the test for 0x80
    // and above. As unsigned it is 155, and the three ranges mean the same on every platform.
    // Bytes from 0x80 up are refused as well, so the message has to be plain ASCII.
    const auto b = static_cast<unsigned char>(byte);
    return b < 0x20 || b == 0x7F || b >= 0x80;
  })) << command.problem;
}

// Long options are named up to the "=", so "=maps" is missing from the message about "--li...st".
// Short options are read a byte at a time: "-l" followed by an escape byte gets past the l and
// names the escape, and of the two bytes C2 9B only the first is named. A single quote is shown as
// an empty quoted piece, an escaped quote and another empty piece. The literal "\x9B" is kept
// apart from "2K" because a hex escape takes in every hex digit that follows, and would swallow
// the 2.
INSTANTIATE_TEST_SUITE_P(
    Forms, HostileOptionTest,
    ::testing::Values(
        ArgumentsCase{
            {"-l", "--" + Forged}, Usage, Forest, {}, "unrecognized option '--'" + ForgedShown},
        ArgumentsCase{{"-t", "winter", "a.pud", "--" + Forged},
                      Usage,
                      Forest,
                      {},
                      "unrecognized option '--'" + ForgedShown},
        ArgumentsCase{
            {"--li\x1B[2Kst=maps"}, Usage, Forest, {}, "unrecognized option '--li'$'\\e''[2Kst'"},
        // The argument that is refused is not shown at all.
        ArgumentsCase{
            {"--list=" + Forged}, Usage, Forest, {}, "option '--list' doesn't allow an argument"},
        ArgumentsCase{
            {"--zero=" + Forged}, Usage, Forest, {}, "option '--zero' doesn't allow an argument"},
        ArgumentsCase{{"-l\x1B"}, Usage, Forest, {}, "invalid option -- $'\\e'"},
        ArgumentsCase{{"-\r"}, Usage, Forest, {}, "invalid option -- $'\\r'"},
        ArgumentsCase{{"-\xC2\x9B"}, Usage, Forest, {}, "invalid option -- $'\\xC2'"},
        ArgumentsCase{{"-'"}, Usage, Forest, {}, "invalid option -- ''\\'''"},
        ArgumentsCase{{"-t", Forged, "a.pud"},
                      Usage,
                      Forest,
                      {},
                      "invalid terrain type " + ForgedShown + UseTypes},
        ArgumentsCase{{"--terrain=\x9B"
                       "2K",
                       "a.pud"},
                      Usage,
                      Forest,
                      {},
                      "invalid terrain type $'\\x9B''2K'" + UseTypes}));

// The arguments as a Command Prompt hands them over: backslashes separate a
// path's parts, and "/" followed by one letter, or "/?", is a switch, as in
// the system's own tools. Anything longer that starts with "/" is a path
// from the root of the current drive, and after "--" nothing is a switch.
class WindowsArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

// Makes the same checks as ArgumentsTest; the style passed to parseArguments is the only
// difference. A row that would give the same result in both styles shows nothing particular to
// Windows.
TEST_P(WindowsArgumentsTest, GiveTheActionOrTheUsageError) {
  const ArgumentsCase& c = GetParam();
  const Command command = parseArguments(c.arguments, ArgumentStyle::Windows);
  EXPECT_EQ(command.action, c.action);
  EXPECT_EQ(command.paths, c.paths);
  if (c.action == Action::ChangeTerrain) {
    EXPECT_EQ(command.terrain, c.terrain);
  }
  if (c.action == Action::UsageError) {
    EXPECT_EQ(command.problem, c.problem);
  }
}

// Whether an argument is a switch depends on how it was typed, before its backslashes become
// slashes: "\l" is a path and comes out as "/l", while "/l" as typed is the switch. Letters count
// in either case, as "/l" and "/L" show, and a value may follow a colon, as in "/T:swamp". "/1" is
// a path because 1 is no letter. The wildcard in "..\Maps\*.pud" stays unexpanded. An unknown
// switch has a message of its own, but "/t" without a type is reported in the words used for "-t".
INSTANTIATE_TEST_SUITE_P(
    Forms, WindowsArgumentsTest,
    ::testing::Values(
        ArgumentsCase{{"/?"}, Help, Forest, {}, ""}, ArgumentsCase{{"-?"}, Help, Forest, {}, ""},
        ArgumentsCase{{"/h"}, Help, Forest, {}, ""}, ArgumentsCase{{"/V"}, Version, Forest, {}, ""},
        ArgumentsCase{{"/l", "..\\Maps\\*.pud"}, List, Forest, {"../Maps/*.pud"}, ""},
        ArgumentsCase{{"/L", "/r", "C:\\Maps"}, List, Forest, {"C:/Maps"}, ""},
        ArgumentsCase{{"/t", "winter", "/n", "a.pud"}, Change, Winter, {"a.pud"}, ""},
        ArgumentsCase{{"/T:swamp", "a.pud"}, Change, Swampland, {"a.pud"}, ""},
        ArgumentsCase{{"-t", "waste", "/R", "Maps"}, Change, Wasteland, {"Maps"}, ""},
        // A path from the root of the drive, however it starts.
        ArgumentsCase{{"-l", "/Maps", "/l/", "/l.pud", "\\l", "/1"},
                      List,
                      Forest,
                      {"/Maps", "/l/", "/l.pud", "/l", "/1"},
                      ""},
        ArgumentsCase{{"-l", "--", "/l", "/?"}, List, Forest, {"/l", "/?"}, ""},
        ArgumentsCase{{"/x", "-l"}, Usage, Forest, {}, "Invalid switch - /x"},
        ArgumentsCase{{"/t"}, Usage, Forest, {}, "option requires an argument -- 't'"},
        // A terrain type is a word, not a path: its backslash stays.
        ArgumentsCase{
            {"-t", "a\\b", "x.pud"}, Usage, Forest, {}, "invalid terrain type 'a\\b" + BadType}));

// On Linux, "/l" is a folder and "-?" no option.
TEST(UnixArguments, KeepSlashesAsPathsAndRefuseQuestionMark) {
  // The same spellings mean something else under the Windows style, where "/l" is a switch and
  // "a\b" becomes "a/b". The parentheses around Paths are needed because the macro would otherwise
  // split its arguments at the comma within the braces.
  EXPECT_EQ(parseArguments({"-l", "/l", "a\\b"}).paths, (Paths{"/l", "a\\b"}));
  // Under the Windows style "-?" gives Help, so support for it must stay tied to that style.
  EXPECT_EQ(parseArguments({"-?"}).problem, "invalid option -- '?'");
}

}  // namespace
}  // namespace pelmora
