// Text crossing between the program's ANSI byte strings and Qt's Unicode,
// through the same Windows-1251 reading the file system uses.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace widgets {

// What the bytes read as; a byte without a reading shows as U+FFFD.
QString FromAnsi(std::string_view ansi);
// Unicode text in ANSI bytes; a character Windows-1251 lacks becomes '?'.
std::string ToAnsi(const QString& text);

}  // namespace widgets
