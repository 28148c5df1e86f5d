// ConvertName: the byte rule, byte by byte and on whole names.
#include <gtest/gtest.h>

#include <string>

#include "NameMapping.h"

namespace conversion {
namespace {

// Checks that ConvertName adds 0x40 to bytes 0x80-0xBF and keeps all others: first at the range
// edges, then over all 256 values, then on whole names and on a second pass.
struct ByteCase {
  unsigned char in;
  unsigned char out;
};

class ConvertNameByte : public testing::TestWithParam<ByteCase> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in ByteCase's namespace; int
// prints a number, not a raw character.
void PrintTo(const ByteCase& c, std::ostream* out) { *out << "byte " << int{c.in}; }

TEST_P(ConvertNameByte, MapsTheByteAlone) {
  const std::string in(1, static_cast<char>(GetParam().in));
  EXPECT_EQ(ConvertName(in), std::string(1, static_cast<char>(GetParam().out)));
}

INSTANTIATE_TEST_SUITE_P(RangeEdges, ConvertNameByte,
                         testing::Values(ByteCase{0x00, 0x00}, ByteCase{0x2F, 0x2F},
                                         ByteCase{0x5C, 0x5C}, ByteCase{0x7F, 0x7F},
                                         ByteCase{0x80, 0xC0}, ByteCase{0x9F, 0xDF},
                                         ByteCase{0xA0, 0xE0}, ByteCase{0xBF, 0xFF},
                                         ByteCase{0xC0, 0xC0}, ByteCase{0xFF, 0xFF}));

TEST(ConvertName, EveryByteFollowsTheRule) {
  for (int value = 0; value < 256; ++value) {
    const int expected = (value >= 0x80 && value <= 0xBF) ? value + 0x40 : value;
    const std::string out = ConvertName(std::string(1, static_cast<char>(value)));
    // Stops here on an empty result, since out[0] is read next.
    ASSERT_EQ(out.size(), 1u);
    // Where char is signed, 0xC0 would compare as -64 without the cast.
    EXPECT_EQ(static_cast<unsigned char>(out[0]), expected) << "byte " << value;
  }
}

TEST(ConvertName, WholeNames) {
  EXPECT_EQ(ConvertName(""), "");
  // 0xA0 moves onto 0xE0, which itself stays, so the mapping cannot be undone.
  EXPECT_EQ(ConvertName("\x8F\xA0\xE0.txt"), "\xCF\xE0\xE0.txt");
  EXPECT_EQ(ConvertName("Report 2024 (final).DOC"), "Report 2024 (final).DOC");
  // Embedded NUL bytes are ordinary bytes here: the length never changes.
  const std::string with_nul("\x80\0\xBF", 3);
  EXPECT_EQ(ConvertName(with_nul), std::string("\xC0\0\xFF", 3));
}

// Moved bytes land in 0xC0-0xDF or 0xE0-0xFF, outside the range that moves.
TEST(ConvertName, ConvertingTwiceChangesNothingMore) {
  std::string every_byte;
  for (int value = 1; value < 256; ++value) every_byte.push_back(static_cast<char>(value));
  const std::string once = ConvertName(every_byte);
  EXPECT_EQ(ConvertName(once), once);
}

}  // namespace
}  // namespace conversion
