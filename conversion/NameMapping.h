// The one rule this program knows about code pages: DOS-layout Cyrillic to Windows-1251.
#pragma once

#include <string>
#include <string_view>

namespace conversion {

// Raises every byte in 0x80..0xBF by 0x40 and keeps every other byte, so the
// DOS-layout letters А..я land on their Windows-1251 places. Same length out.
std::string ConvertName(std::string_view text);

// ConvertName written to converted, which has room for text.size() bytes.
void ConvertInto(std::string_view text, char* converted);

}  // namespace conversion
