// Byte strings to QString through the same reading the file system sorts by.
#include "ShownText.h"

#include "CodePages.h"

namespace widgets {

QString ShownText(std::string_view bytes) {
  QString shown;
  shown.reserve(static_cast<qsizetype>(bytes.size()));
  std::u16string name;
  // A legacy folder may sit in a UTF-8 one, and the other way round.
  for (std::size_t start = 0;;) {
    const std::size_t slash = bytes.find('/', start);
    conversion::ShowName(bytes.substr(start, slash - start), name);
    shown.append(QStringView(name.data(), static_cast<qsizetype>(name.size())));
    if (slash == std::string_view::npos) return shown;
    shown.append(u'/');
    start = slash + 1;
  }
}

int ShownLength(std::string_view bytes, std::u16string& buffer) {
  std::size_t length = 0;
  for (std::size_t start = 0;;) {
    const std::size_t slash = bytes.find('/', start);
    conversion::ShowName(bytes.substr(start, slash - start), buffer);
    length += buffer.size();
    if (slash == std::string_view::npos) return static_cast<int>(length);
    ++length;
    start = slash + 1;
  }
}

}  // namespace widgets
