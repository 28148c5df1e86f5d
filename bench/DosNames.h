// The UTF-8 name a benchmark's legacy DOS-layout name ends up with, worked out
// without the program's code, for the bare loops the program is timed against.
#pragma once

#include <string>
#include <string_view>

namespace bench {

// 0x80..0xBF hold А..я, U+0410..U+044F; every other byte stays.
inline std::string Utf8OfDosName(std::string_view legacy) {
  std::string utf8;
  for (const char byte : legacy) {
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x80 || value > 0xBF) {
      utf8.push_back(byte);
      continue;
    }
    const int code_point = 0x0410 + (value - 0x80);
    utf8.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    utf8.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
  return utf8;
}

}  // namespace bench
