// ListFiles: enumerate, filter, then sort once by the locale's sort keys.
#include "FolderListing.h"

#include <algorithm>
#include <cstdint>

namespace conversion {

namespace {

constexpr std::uint32_t kNotListed = kHidden | kSystem | kVolumeLabel | kDirectory;

// A listed file as the sort sees it: its key, and where its name is kept.
// The key's first bytes are kept in the item itself, so that most comparisons
// of a large folder are settled without a trip to the key buffer.
struct SortItem {
  std::uint64_t key_head[2];  // the key's first 16 bytes, big-endian, zero-padded
  std::string_view sort_key;
  std::string_view name;
};

SortItem MakeSortItem(std::string_view sort_key, std::string_view name) {
  SortItem item{{0, 0}, sort_key, name};
  for (std::size_t i = 0; i < 16 && i < sort_key.size(); ++i) {
    item.key_head[i / 8] |= std::uint64_t{static_cast<unsigned char>(sort_key[i])}
                            << (8 * (7 - i % 8));
  }
  return item;
}

bool ComesBefore(const SortItem& a, const SortItem& b) {
  if (a.key_head[0] != b.key_head[0]) return a.key_head[0] < b.key_head[0];
  if (a.key_head[1] != b.key_head[1]) return a.key_head[1] < b.key_head[1];
  const int order = a.sort_key.compare(b.sort_key);
  return order != 0 ? order < 0 : a.name < b.name;
}

}  // namespace

std::vector<std::string> ListFiles(FileSystem& file_system, const std::string& folder_text) {
  // Names and keys go to one buffer each, so a large folder costs two growing
  // buffers rather than two small allocations a file.
  std::string names;
  std::string keys;
  std::vector<std::pair<std::size_t, std::size_t>> ends;  // of each name, of each key
  file_system.Enumerate(folder_text + "*.*", [&](std::string_view name, std::uint32_t attributes) {
    if ((attributes & kNotListed) != 0) return;
    names.append(name);
    file_system.AppendSortKey(name, keys);
    ends.emplace_back(names.size(), keys.size());
  });

  std::vector<SortItem> items;
  items.reserve(ends.size());
  std::size_t name_start = 0;
  std::size_t key_start = 0;
  for (const auto& [name_end, key_end] : ends) {
    items.push_back(
        MakeSortItem(std::string_view(keys).substr(key_start, key_end - key_start),
                     std::string_view(names).substr(name_start, name_end - name_start)));
    name_start = name_end;
    key_start = key_end;
  }

  // Names the locale calls equal (a.txt and A.txt, or two names apart only by
  // an ignorable character) are different files here, and each is listed so
  // that each is converted; between them, byte order decides.
  std::sort(items.begin(), items.end(), ComesBefore);
  const auto duplicates =
      std::unique(items.begin(), items.end(),
                  [](const SortItem& a, const SortItem& b) { return a.name == b.name; });
  items.erase(duplicates, items.end());

  std::vector<std::string> entries;
  if (items.empty()) {
    entries.emplace_back(kNoFilesEntry);
    return entries;
  }
  entries.reserve(items.size());
  for (const SortItem& item : items) entries.emplace_back(item.name);
  return entries;
}

}  // namespace conversion
