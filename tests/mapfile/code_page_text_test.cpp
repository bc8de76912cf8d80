#include "mapfile/code_page_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pelmora {
namespace {

TEST(CodePageText, NameCharactersBecomeTheirUtf8Spelling) {
  EXPECT_EQ(cp437ToUtf8("map.pud"), "map.pud");
  EXPECT_EQ(cp437ToUtf8("\x84rger"), "\xc3\xa4rger");          // a umlaut
  EXPECT_EQ(cp437ToUtf8("\xe1"), "\xc3\x9f");                  // sharp s
  EXPECT_EQ(cp437ToUtf8("\x7f"), "\xe2\x8c\x82");              // the house glyph
  EXPECT_EQ(cp437ToUtf8("\xb0\xff"), "\xe2\x96\x91\xc2\xa0");  // light shade, no-break space
}

TEST(CodePageText, EveryCodeComesBackUnchanged) {
  for (int code = 1; code < 256; ++code) {
    const std::string text(1, static_cast<char>(code));
    EXPECT_EQ(utf8ToCp437(cp437ToUtf8(text)), text) << "code " << code;
  }
}

TEST(CodePageText, HostNamesOutsideTheCodePageHaveNoSpelling) {
  EXPECT_EQ(utf8ToCp437("J\xc3\xbcrgen"), "J\x81rgen");
  EXPECT_EQ(utf8ToCp437("\xe7\x94\xa8"), std::nullopt);  // a CJK character
  EXPECT_EQ(utf8ToCp437("\xc3"), std::nullopt);          // cut short
  EXPECT_EQ(utf8ToCp437("\xc1\xa1"), std::nullopt);      // overlong 'a'
  EXPECT_EQ(utf8ToCp437("\xff"), std::nullopt);
  EXPECT_EQ(utf8ToCp437("\x7f"), std::nullopt);  // code 127 is the glyph, not DEL
}

}  // namespace
}  // namespace pelmora
