// Escaped and Unescaped: one escape for every byte, \xNN, and one for itself.
#include "EscapedText.h"

#include <cstdint>

namespace convert_tool {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The length of the printable UTF-8 character text starts with; 0 when it
// starts with a byte that is not one (a control character, a broken or
// overlong sequence, a surrogate).
std::size_t PrintableCharacterLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  std::size_t length;
  std::uint32_t code_point;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto trail = static_cast<unsigned char>(text[i]);
    if ((trail & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (trail & 0x3F);
  }
  constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < kLeast[length] || code_point > 0x10FFFF) return 0;
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return 0;
  if (code_point < 0xA0) return 0;  // the C1 control characters
  return length;
}

int HexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return -1;
}

}  // namespace

std::string Escaped(std::string_view text, Backslash backslash) {
  std::string escaped;
  escaped.reserve(text.size());
  while (!text.empty()) {
    if (text[0] == '\\') {
      // What follows a single backslash must not read as an escape: an x, a
      // backslash, or a byte written as one itself.
      const std::string_view next = text.substr(1);
      const bool as_it_is =
          backslash == Backslash::kSeparator &&
          (next.empty() || (next[0] != 'x' && next[0] != '\\' && PrintableCharacterLength(next) > 0));
      escaped.append(as_it_is ? "\\" : "\\\\");
      text.remove_prefix(1);
      continue;
    }
    const std::size_t length = PrintableCharacterLength(text);
    if (length > 0) {
      escaped.append(text.substr(0, length));
      text.remove_prefix(length);
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[0]);
    escaped.append({'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]});
    text.remove_prefix(1);
  }
  return escaped;
}

std::optional<std::string> Unescaped(std::string_view escaped, Backslash backslash) {
  std::string bytes;
  bytes.reserve(escaped.size());
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '\\') {
      bytes.push_back(escaped[i]);
      continue;
    }
    if (i + 1 < escaped.size() && escaped[i + 1] == '\\') {
      bytes.push_back('\\');
      ++i;
      continue;
    }
    const bool byte = i + 3 < escaped.size() && escaped[i + 1] == 'x' &&
                      HexValue(escaped[i + 2]) >= 0 && HexValue(escaped[i + 3]) >= 0;
    if (!byte) {
      if (backslash == Backslash::kInName) return std::nullopt;
      bytes.push_back('\\');
      continue;
    }
    const int high = HexValue(escaped[i + 2]);
    const int low = HexValue(escaped[i + 3]);
    bytes.push_back(static_cast<char>(high * 16 + low));
    i += 3;
  }
  return bytes;
}

}  // namespace convert_tool
