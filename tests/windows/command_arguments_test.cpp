// The arguments as a Windows user types them, read into the command line's
// form, and its output with Windows' line ends.

#include "platform/windows/command_arguments.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows/line_end_output.hpp"
#include "support/string_output.hpp"

namespace pelmora {
namespace {

TEST(CommandArguments, ComeAsTypedInUtf8) {
  const wchar_t* const given[] = {
      L"pelmora.exe", L"/?", L"-t", L"winter", L"..\\Maps\\\u00e9t\u00e9.pud", L"--", L"/?"};
  EXPECT_EQ(windows::commandArguments(7, given),
            (std::vector<std::string>{"/?", "-t", "winter", "..\\Maps\\\xC3\xA9t\xC3\xA9.pud", "--",
                                      "/?"}));
}

TEST(LineEnds, EachLineFeedGoesOutAsCrLfInOneWrite) {
  struct Counting : testing::StringOutput {
    void write(std::string_view text) override {
      ++writes;
      StringOutput::write(text);
    }
    int writes = 0;
  } to;
  LineEndOutput out(to);
  out << "pelmora: a.pud: no file matches\n"
      << "two\n\nlines" << std::string_view("\0", 1);
  EXPECT_EQ(to.str(), std::string("pelmora: a.pud: no file matches\r\ntwo\r\n\r\nlines\0", 46));
  EXPECT_EQ(to.writes, 3);
}

}  // namespace
}  // namespace pelmora
