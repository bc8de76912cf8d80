// The command-line forms with standard output in a file, started from a
// console: the file holds the text in the console's code page, as its own
// tools (type, more, find) read it back there.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console_session.hpp"
#include "support/temp_folder.hpp"

namespace pelmora::testing {
namespace {

std::string bytesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct RedirectedCase {
  const wchar_t* codePage;
  std::string expected;
};

class ConsoleRedirected : public ::testing::TestWithParam<RedirectedCase> {};

TEST_P(ConsoleRedirected, ListingInAFileIsInTheConsolesCodePage) {
  TempFolder folder;
  std::filesystem::copy_file(std::filesystem::path(PELMORA_MAPS_DIR) / "ambush.pud",
                             folder.path() / L"Mapa \u00F1and\u00FA.pud");
  std::filesystem::copy_file(std::filesystem::path(PELMORA_MAPS_DIR) / "islands.pud",
                             folder.path() / L"\u00C1ngel.pud");
  ConsoleSession session(std::wstring(L"cmd.exe /c \"chcp ") + GetParam().codePage + L" >nul & \"" +
                             std::filesystem::path(PELMORA_PROGRAM).wstring() +
                             L"\" -l > out.txt\"",
                         folder.path());
  ASSERT_EQ(session.exitStatus(), 0);
  const std::string got = bytesOf(folder.path() / "out.txt");
  EXPECT_EQ(got, GetParam().expected) << ::testing::PrintToString(got);
}

// ñ and ú are the same bytes in both code pages, and the DOS name keeps
// the ñ that code page 437 has; Á is in 850 alone, and 437 shows a question
// mark for it.
INSTANTIATE_TEST_SUITE_P(CodePages, ConsoleRedirected,
                         ::testing::Values(RedirectedCase{L"437",
                                                          "_NGEL~1.PUD   Winter     ?ngel.pud\r\n"
                                                          "MAPA\xA4"
                                                          "A~1.PUD  Forest     Mapa \xA4"
                                                          "and\xA3.pud\r\n"},
                                           RedirectedCase{
                                               L"850",
                                               "_NGEL~1.PUD   Winter     \xB5ngel.pud\r\n"
                                               "MAPA\xA4"
                                               "A~1.PUD  Forest     Mapa \xA4"
                                               "and\xA3.pud\r\n"}));

}  // namespace
}  // namespace pelmora::testing
