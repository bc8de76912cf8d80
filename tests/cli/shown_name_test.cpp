#include "cli/shown_name.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/temp_folder.hpp"

namespace pelmora {
namespace {

struct NameCase {
  // Ends the test's name, so it may hold only letters, digits and underscores, and no two rows may
  // share one.
  const char* label;
  std::string host;
  std::string shown;
};

class ShownName : public ::testing::TestWithParam<NameCase> {};

// What bash makes of the shown form, written as one word of a script: the
// bytes it stands for, in hex.
std::string throughTheShell(const std::string& shown) {
  const testing::TempFolder folder;
  // The form goes into a script because popen hands its command to sh, which would read the quotes
  // first and need not know $'...'. printf %s adds no line end, -An leaves out the offsets, and -v
  // keeps od from folding repeated lines.
  const std::string script = folder.write("script", "printf %s " + shown + " | od -An -v -tx1\n");
  std::string hex;
  if (FILE* pipe = ::popen(("bash " + script).c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) hex += buffer;
    ::pclose(pipe);
  }
  return hex;
}

// Writes bytes just as od does above, so that the two dumps can be compared as strings.
std::string hexOf(const std::string& bytes) {
  std::string hex;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // A space, two digits and the closing zero.
    char cell[4];
    // Without the cast a byte such as 0xff could be widened as a negative number and print as
    // ffffffff.
    std::snprintf(cell, sizeof cell, " %02x", static_cast<unsigned char>(bytes[i]));
    hex += cell;
    // A line ends after 16 bytes and after the last one: 20 bytes give two lines, and 32 give two
    // as well, not an empty third.
    if (i % 16 == 15 || i + 1 == bytes.size()) hex += '\n';
  }
  return hex;
}

TEST_P(ShownName, IsQuotedOnlyWhenATerminalWouldActOnIt) {
  const NameCase& c = GetParam();
  EXPECT_EQ(shownName(c.host), c.shown);
  // A quoted form is what a shell takes back as the very name; a name shown
  // as it is needs no taking back.
  if (c.shown != c.host) {
    EXPECT_EQ(throughTheShell(shownName(c.host)), hexOf(c.host))
        << "the shell does not give the name back";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, ShownName,
    ::testing::Values(NameCase{"Plain", "Castle 1 on 1.pud", "Castle 1 on 1.pud"},
                      NameCase{"Utf8", "\xc3\x89t\xc3\xa9.pud", "\xc3\x89t\xc3\xa9.pud"},
                      NameCase{"LeadingDash", "-x.pud", "-x.pud"},
                      NameCase{"QuoteAlone", "it's.pud", "it's.pud"},
                      NameCase{"CarriageReturnAndCsi", "z\r\x1b[2K.pud", "'z'$'\\r\\e''[2K.pud'"},
                      NameCase{"LineFeed", "a\nb", "'a'$'\\n''b'"},
                      NameCase{"Osc", "a\x1b]2;PWNED\a.pud", "'a'$'\\e'']2;PWNED'$'\\a''.pud'"},
                      NameCase{"Del", "a\x7f", "'a'$'\\x7F'"},
                      NameCase{"C1",
                               "a\xc2\x9b"
                               "2J",
                               "'a'$'\\xC2\\x9B''2J'"},
                      // The first and the last of the C1 controls.
                      NameCase{"C1First", "a\xc2\x80", "'a'$'\\xC2\\x80'"},
                      NameCase{"C1Last", "a\xc2\x9f", "'a'$'\\xC2\\x9F'"},
                      NameCase{"InvalidUtf8", "a\xff\xc3", "'a'$'\\xFF\\xC3'"},
                      NameCase{"QuoteBesideAControl", "'\x01'", "''\\'''$'\\x01'''\\'''"},
                      NameCase{"Tab", "\tx", "$'\\t''x'"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace pelmora
