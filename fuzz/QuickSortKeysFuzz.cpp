// Two names of any bytes, in one of several locales: where both have quick
// sort keys, the keys compare as the collator's sort keys of the two do, and
// a name without one leaves the keys as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "PosixFileSystem.h"

namespace {

// Locales whose tables differ: the root order, Cyrillic first, contractions
// of their own (Czech, Danish), accents after their own letters (Swedish).
constexpr const char* kLocales[] = {"C", "bg_BG", "ru_RU", "cs_CZ", "da_DK", "sv_SE", "tr_TR"};
constexpr std::size_t kLocaleCount = sizeof kLocales / sizeof kLocales[0];

platform::PosixFileSystem& FilesFor(std::size_t locale) {
  static std::unique_ptr<platform::PosixFileSystem> files[kLocaleCount];
  if (!files[locale]) {
    setenv("LC_ALL", kLocales[locale], 1);
    files[locale] = std::make_unique<platform::PosixFileSystem>();
  }
  return *files[locale];
}

int Sign(int order) { return (order > 0) - (order < 0); }

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

// The first byte picks the locale; the rest is two names parted by the first
// NUL byte, or halved where there is none.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  platform::PosixFileSystem& files = FilesFor(data[0] % kLocaleCount);
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t nul = rest.find('\0');
  const std::size_t split = nul == std::string_view::npos ? rest.size() / 2 : nul;
  const std::string_view a = rest.substr(0, split);
  const std::string_view b = rest.substr(nul == std::string_view::npos ? split : split + 1);

  std::string quick_a = "kept", quick_b = "kept";
  const bool has_a = files.AppendQuickSortKey(a, quick_a);
  const bool has_b = files.AppendQuickSortKey(b, quick_b);
  Require(has_a || quick_a == "kept");
  Require(has_b || quick_b == "kept");
  if (!has_a || !has_b) return 0;
  std::string sort_a, sort_b;
  files.AppendSortKey(a, sort_a);
  files.AppendSortKey(b, sort_b);
  Require(Sign(quick_a.compare(4, std::string::npos, quick_b, 4, std::string::npos)) ==
          Sign(sort_a.compare(sort_b)));
  return 0;
}
