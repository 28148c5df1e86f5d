// The byte rule behind ConvertName, and the naming rule made of it.
#include "NameMapping.h"

#include "NameRule.h"

namespace conversion {

namespace {

constexpr unsigned char kFirstDosLetter = 0x80;
constexpr unsigned char kLastDosLetter = 0xBF;
constexpr unsigned char kDosToWindowsOffset = 0x40;

}  // namespace

std::string ConvertName(std::string_view text) {
  std::string converted(text);
  for (char& byte : converted) {
    const auto value = static_cast<unsigned char>(byte);
    if (value >= kFirstDosLetter && value <= kLastDosLetter) {
      byte = static_cast<char>(value + kDosToWindowsOffset);
    }
  }
  return converted;
}

std::optional<std::string> ByteRule::NewName(std::string_view disk_name) const {
  std::string converted = ConvertName(disk_name);
  if (converted == disk_name) return std::nullopt;
  return converted;
}

}  // namespace conversion
