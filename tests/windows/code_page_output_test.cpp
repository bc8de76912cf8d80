// Text for a file or a pipe in the console's code page: what type, more and
// find show in that console as the program meant it.

#include "platform/windows/code_page_output.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/string_output.hpp"

namespace pelmora {
namespace {

struct CodePageCase {
  unsigned codePage;
  std::string expected;
};

class CodePageOutputTest : public ::testing::TestWithParam<CodePageCase> {};

// "Mapa ñandú.pud  Ø", with the sequences of ñ and Ø torn between writes:
// ñ and ú are in both code pages, Ø only in 850; what a code page cannot
// hold is a question mark, and UTF-8 goes out unchanged.
TEST_P(CodePageOutputTest, WritesEachCharacterInTheCodePage) {
  testing::StringOutput to;
  CodePageOutput out(to, GetParam().codePage);
  out << "Mapa \xC3"
      << "\xB1"
         "and\xC3\xBA.pud  \xC3"
      << "\x98\r\n";
  EXPECT_TRUE(out.flush());
  EXPECT_EQ(to.str(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(CodePages, CodePageOutputTest,
                         ::testing::Values(CodePageCase{437,
                                                        "Mapa \xA4"
                                                        "and\xA3.pud  ?\r\n"},
                                           CodePageCase{850,
                                                        "Mapa \xA4"
                                                        "and\xA3.pud  \x9D\r\n"},
                                           CodePageCase{65001,
                                                        "Mapa \xC3\xB1"
                                                        "and\xC3\xBA.pud  \xC3\x98\r\n"}));

// A sequence left torn at the end is no character: it is shown as one
// that cannot be held, not dropped.
TEST(CodePageOutput, ATornSequenceAtTheEndIsAQuestionMark) {
  testing::StringOutput to;
  CodePageOutput out(to, 437);
  out << "a\xC3";
  EXPECT_TRUE(out.flush());
  EXPECT_EQ(to.str(), "a?");
}

}  // namespace
}  // namespace pelmora
