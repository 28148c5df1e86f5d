// Real text as file names: the translated messages of gettext catalogs that
// Debian installs, each cut into a name's stem.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CodePages.h"

namespace testing_support {

// The translated messages of one gettext catalog; empty when it is not installed.
inline std::vector<std::string> Translations(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto word = [&](std::size_t offset) {
    std::uint32_t value = 0;
    if (offset + 4 <= data.size()) std::memcpy(&value, data.data() + offset, 4);
    return static_cast<std::size_t>(value);
  };
  std::vector<std::string> messages;
  if (data.size() < 20 || word(0) != 0x950412de) return messages;
  const std::size_t count = word(8), translations = word(16);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t length = word(translations + 8 * i), offset = word(translations + 8 * i + 4);
    if (length == 0 || offset + length > data.size()) continue;
    messages.push_back(data.substr(offset, length).c_str());  // the first plural form
  }
  return messages;
}

// A message as a file name's stem: printf directives, slashes and controls
// dropped, spaces collapsed, at most 40 characters cut at a space.
inline std::string Stem(const std::string& message) {
  std::string stem;
  for (std::size_t i = 0; i < message.size(); ++i) {
    const char c = message[i];
    if (c == '%') {
      while (i + 1 < message.size() && std::strchr("0123456789$.-+ #'lhzjtL", message[i + 1])) ++i;
      ++i;
      continue;
    }
    const bool space = static_cast<unsigned char>(c) < 0x20 || c == '/' || c == ' ';
    if (space) {
      if (!stem.empty() && stem.back() != ' ') stem += ' ';
    } else {
      stem += c;
    }
  }
  while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.pop_back();
  if (const std::optional<std::u16string> text = conversion::DecodeUtf8(stem);
      text && text->size() > 40) {
    std::u16string cut = text->substr(0, 40);
    cut = cut.substr(0, cut.rfind(u' '));
    stem = conversion::EncodeUtf8(cut);
  }
  return stem;
}

// The phrases of one language in the given catalogs, each once.
template <typename Catalogs>
std::vector<std::string> Phrases(const std::string& language, const Catalogs& catalogs) {
  std::set<std::string> phrases;
  for (const auto& catalog : catalogs) {
    const std::string path =
        "/usr/share/locale/" + language + "/LC_MESSAGES/" + std::string(catalog) + ".mo";
    for (const std::string& message : Translations(path)) {
      const std::string stem = Stem(message);
      if (stem.size() >= 3 && conversion::IsValidUtf8(stem)) phrases.insert(stem);
    }
  }
  return {phrases.begin(), phrases.end()};
}

// pattern with each '%' replaced by phrase: a name holding it.
inline std::string Fill(const char* pattern, const std::string& phrase) {
  std::string name;
  for (const char* c = pattern; *c != '\0'; ++c) name += *c == '%' ? phrase : std::string(1, *c);
  return name;
}

// text in encoding to, by glibc's tables; nothing when a character has no
// place there. Each pair of encodings is opened once: names are many.
inline std::optional<std::string> Encode(const std::string& text, const char* to,
                                         const char* from = "UTF-8") {
  static std::map<std::pair<std::string, std::string>, iconv_t> converters;
  iconv_t& converter = converters[{to, from}];
  if (converter == nullptr) converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no iconv table");
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  std::string out(4 * text.size() + 4, '\0');
  char* in_bytes = const_cast<char*>(text.data());
  char* out_bytes = out.data();
  std::size_t in_left = text.size(), out_left = out.size();
  if (iconv(converter, &in_bytes, &in_left, &out_bytes, &out_left) == static_cast<std::size_t>(-1) ||
      iconv(converter, nullptr, nullptr, &out_bytes, &out_left) == static_cast<std::size_t>(-1)) {
    return std::nullopt;
  }
  out.resize(out.size() - out_left);
  return out;
}

// name as a program writing dos left it on the disk: raw bytes, or those
// bytes read into UTF-8 through read_through, as a tool does. Nothing where a
// character has no place in dos, where the bytes happen to be UTF-8 already,
// or where read_through leaves a byte undefined.
inline std::optional<std::string> OnDisk(const std::string& name, const char* dos,
                                         const char* read_through) {
  const std::optional<std::string> bytes = Encode(name, dos);
  if (!bytes || conversion::IsValidUtf8(*bytes)) return std::nullopt;
  return read_through ? Encode(*bytes, "UTF-8", read_through) : bytes;
}

}  // namespace testing_support
