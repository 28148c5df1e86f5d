// The UTF-8 form of Windows-1251 names, and that it reads as the name did.
#include <gtest/gtest.h>

#include "AnsiCodePage.h"

namespace platform {
namespace {

const AnsiCodePage& cp = AnsiCodePage::Windows1251();

TEST(AnsiCodePage, Utf8FormOfEveryByteWithAReading) {
  EXPECT_EQ(cp.ToUtf8("abc"), "abc");
  EXPECT_EQ(cp.ToUtf8("\xCF\xE0.txt"), "Па.txt");
  EXPECT_EQ(cp.ToUtf8("\xC0\xDF\xE0\xFF"), "АЯая");
  EXPECT_EQ(cp.ToUtf8("\xA8\xB8\xB9"), "Ёё№");
  // 0x98 is the one byte Windows-1251 leaves undefined.
  EXPECT_EQ(cp.ToUtf8("a\x98"), std::nullopt);
}

// A legacy name and the UTF-8 form written for it read the same.
TEST(AnsiCodePage, TheUtf8FormOfALegacyNameIsShownAsTheNameWas) {
  for (int byte = 0x80; byte < 256; ++byte) {
    if (byte == 0x98) continue;
    const std::string legacy = std::string(1, static_cast<char>(byte)) + "\xFF";  // never UTF-8
    const std::optional<std::string> utf8 = cp.ToUtf8(legacy);
    ASSERT_TRUE(utf8 && IsValidUtf8(*utf8)) << "byte " << byte;
    std::u16string before, after;
    ShowName(legacy, before);
    ShowName(*utf8, after);
    EXPECT_EQ(after, before) << "byte " << byte;
  }
}

}  // namespace
}  // namespace platform
