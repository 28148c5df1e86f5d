// ANSI text to and from QString, by way of the file system's code page.
#include "AnsiText.h"

#include "AnsiCodePage.h"

namespace widgets {

QString FromAnsi(std::string_view ansi) {
  std::u16string utf16;
  platform::AnsiCodePage::Windows1251().ReadInto(ansi, utf16);
  return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

std::string ToAnsi(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return platform::AnsiCodePage::Windows1251().Present(std::string_view(utf8.data(), utf8.size()));
}

}  // namespace widgets
