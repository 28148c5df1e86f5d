// The byte rule behind ConvertName, and the naming rule made of it.
#include "NameMapping.h"

#include "NameRule.h"

namespace conversion {

namespace {

// Adding 0x40 maps 0x80 to 0xC0 and 0xBF to 0xFF, so no sum overflows a byte, and converted bytes
// fall outside the range: a second pass changes nothing.
constexpr unsigned char kFirstDosLetter = 0x80;
constexpr unsigned char kLastDosLetter = 0xBF;
constexpr unsigned char kDosToWindowsOffset = 0x40;

}  // namespace

std::string ConvertName(std::string_view text) {
  std::string converted(text.size(), '\0');
  ConvertInto(text, converted.data());
  return converted;
}

void ConvertInto(std::string_view text, char* converted) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, bytes from 0x80 up are negative and would fail both range checks
    // without this cast.
    const auto value = static_cast<unsigned char>(text[i]);
    const bool letter = value >= kFirstDosLetter && value <= kLastDosLetter;
    converted[i] = static_cast<char>(letter ? value + kDosToWindowsOffset : value);
  }
}

std::optional<std::string> ByteRule::NewName(std::string_view disk_name) const {
  std::string converted = ConvertName(disk_name);
  // A name with no byte in the range comes back equal, and so asks for no rename.
  if (converted == disk_name) return std::nullopt;
  return converted;
}

}  // namespace conversion
