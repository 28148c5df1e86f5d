// The code page tables against glibc's iconv, both ways, and the UTF-8 the
// new names are written in.
#include <gtest/gtest.h>

#include <string>

#include "CodePages.h"
#include "NameTable.h"

namespace conversion {
namespace {

// Puts all 256 bytes of nine code pages through CharacterOf and back through ByteOf, with iconv as
// the reference, then tests the UTF-8 functions on literal strings. Characters are compared as
// UTF-8, so the table test relies on EncodeUtf8 too.
TEST(CodePages, EveryByteReadsAsGlibcReadsIt) {
  const std::pair<CodePage, const char*> code_pages[] = {
      {CodePage::kWindows1251, "CP1251"}, {CodePage::kDos866, "CP866"},
      {CodePage::kDos437, "CP437"},       {CodePage::kDos850, "CP850"},
      {CodePage::kKoi8R, "KOI8-R"},       {CodePage::kKoi8U, "KOI8-U"},
      {CodePage::kIso8859_5, "ISO-8859-5"}, {CodePage::kMacCyrillic, "MAC-CYRILLIC"},
      {CodePage::kWindows1252, "CP1252"},
  };
  for (const auto& [code_page, iconv_name] : code_pages) {
    for (int byte = 0; byte < 256; ++byte) {
      SCOPED_TRACE(std::string(iconv_name) + " byte " + std::to_string(byte));
      const char16_t character = CharacterOf(code_page, static_cast<unsigned char>(byte));
      std::string glibc;
      try {
        // Throws where iconv has no character for the byte; the expected character is then the
        // byte's own number, so 0x98 in CP1251 must read as U+0098.
        glibc = testing_support::Encoded(std::string(1, static_cast<char>(byte)), "UTF-8", iconv_name);
      } catch (const std::runtime_error&) {
        glibc = EncodeUtf8(std::u16string(1, static_cast<char16_t>(byte)));  // undefined: C1
      }
      EXPECT_EQ(EncodeUtf8(std::u16string(1, character)), glibc);
      // Holds only while no two bytes of a page share a character.
      EXPECT_EQ(ByteOf(code_page, character), static_cast<unsigned char>(byte));
    }
  }
  EXPECT_EQ(ByteOf(CodePage::kWindows1251, U'€'), 0x88);
  EXPECT_EQ(ByteOf(CodePage::kWindows1251, U'é'), std::nullopt);
  EXPECT_EQ(ByteOf(CodePage::kDos437, U'😀'), std::nullopt);
}

TEST(CodePages, Utf8IsCheckedDecodedAndEncodedExactly) {
  for (const char* valid : {"", "plain", "Договор №5 «копия».doc", "日本", "\xF0\x9F\x98\x80"}) {
    EXPECT_TRUE(IsValidUtf8(valid)) << valid;
  }
  // In order: a lone continuation byte, overlong forms of two and three bytes, surrogate U+D800,
  // U+110000 just past the last code point, a cut sequence, and a Latin-1 byte.
  for (const char* invalid : {"\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                              "\xD0", "caf\xE9"}) {
    EXPECT_FALSE(IsValidUtf8(invalid)) << testing::PrintToString(std::string(invalid));
  }
  const std::string text = "Отчёт №5 – «копия» ™.doc";
  EXPECT_EQ(EncodeUtf8(*DecodeUtf8(text)), text);
  // IsValidUtf8 accepts these same bytes above, so valid text can still decode to nullopt.
  EXPECT_EQ(DecodeUtf8("\xF0\x9F\x98\x80"), std::nullopt);  // beyond the BMP
}

}  // namespace
}  // namespace conversion
