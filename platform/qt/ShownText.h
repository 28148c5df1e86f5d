// The program's byte strings as the window shows them: each name of a path by
// itself, valid UTF-8 as itself and anything else, a legacy name, as its
// Windows-1251 reading.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace widgets {

// What bytes read as, one '/'-separated name at a time; a byte without a
// reading shows as U+FFFD.
QString ShownText(std::string_view bytes);

// The length of ShownText(bytes) in UTF-16 units, reusing buffer for the
// names read, so that measuring many texts allocates nothing per text.
int ShownLength(std::string_view bytes, std::u16string& buffer);

}  // namespace widgets
