/*
 * Checks takeReplyApart() on a table of lines, each with the value expected, or with nothing when
 * the line is refused.
 */
#include "console/reply_rules.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

struct ReplyCase {
  std::string line;
  std::optional<std::string> value;  // nothing: refused
};

class ReplyRules : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyRules, TakesTheLineApart) {
  EXPECT_EQ(takeReplyApart(GetParam().line), GetParam().value)
      << "line [" << GetParam().line << "]";
}

// Outside quotes, outer blanks are dropped and a comma refuses the line; inside them both are
// kept, even when the closing quote is missing. After a closing quote only blanks may follow. A
// quote in mid-word is an ordinary character, and a tab does not count as a blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyRules,
    ::testing::Values(ReplyCase{"1", "1"}, ReplyCase{"  1  ", "1"}, ReplyCase{"\"1\"", "1"},
                      ReplyCase{"", ""}, ReplyCase{"    ", ""}, ReplyCase{"1,2", std::nullopt},
                      ReplyCase{",", std::nullopt}, ReplyCase{"\",\"", ","},
                      ReplyCase{"\" a b \"", " a b "}, ReplyCase{"\"open  ", "open  "},
                      ReplyCase{"\"x\"  ", "x"}, ReplyCase{"\"x\"y", std::nullopt},
                      ReplyCase{"\"x\" ,", std::nullopt}, ReplyCase{"a\"b", "a\"b"},
                      ReplyCase{"map pud  ", "map pud"}, ReplyCase{"Forest", "Forest"},
                      ReplyCase{"\"\"", ""}, ReplyCase{"\t1", "\t1"}));

}  // namespace
}  // namespace pelmora
