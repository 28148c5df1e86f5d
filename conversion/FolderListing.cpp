// ListFiles: enumerate, filter, then sort once by the locale's sort keys.
#include "FolderListing.h"

#include <algorithm>

namespace conversion {

namespace {

constexpr std::uint32_t kNotListed = kHidden | kSystem | kVolumeLabel | kDirectory;

struct Listed {
  std::string sort_key;
  std::string name;
};

}  // namespace

std::vector<std::string> ListFiles(FileSystem& file_system,
                                   const std::string& folder_text) {
  std::vector<Listed> listed;
  file_system.Enumerate(folder_text + "*.*",
                        [&](std::string_view name, std::uint32_t attributes) {
                          if ((attributes & kNotListed) != 0) return;
                          listed.push_back({file_system.SortKey(name), std::string(name)});
                        });

  // Names the locale calls equal (a.txt and A.txt, or two names apart only by
  // an ignorable character) are different files here, and each is listed so
  // that each is converted; between them, byte order decides.
  std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
    return a.sort_key != b.sort_key ? a.sort_key < b.sort_key : a.name < b.name;
  });
  const auto duplicates = std::unique(
      listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.name == b.name; });
  listed.erase(duplicates, listed.end());

  std::vector<std::string> entries;
  if (listed.empty()) {
    entries.emplace_back(kNoFilesEntry);
    return entries;
  }
  entries.reserve(listed.size());
  for (Listed& file : listed) entries.push_back(std::move(file.name));
  return entries;
}

}  // namespace conversion
