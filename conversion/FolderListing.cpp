// ListFiles: enumerate, filter, then sort once by the locale's sort keys.
#include "FolderListing.h"

#include <algorithm>
#include <cstdint>

namespace conversion {

namespace {

constexpr std::uint32_t kNotListed = kHidden | kSystem | kVolumeLabel | kDirectory;

// A listed file as the sort sees it: where its key and name are kept in the
// listing's two buffers, and the key's first bytes, kept in the item itself so
// that most comparisons of a large folder are settled without a trip to the
// key buffer.
struct SortItem {
  std::uint64_t key_head[2];  // the key's first 16 bytes, big-endian, zero-padded
  std::size_t key_start;
  std::size_t name_start;
  std::uint32_t key_size;
  std::uint32_t name_size;

  std::string_view Key(const std::string& keys) const {
    return {keys.data() + key_start, key_size};
  }
  std::string_view Name(const std::string& names) const {
    return {names.data() + name_start, name_size};
  }
};

SortItem MakeSortItem(const std::string& keys, std::size_t key_start, const std::string& names,
                      std::size_t name_start) {
  SortItem item{{0, 0},
                key_start,
                name_start,
                static_cast<std::uint32_t>(keys.size() - key_start),
                static_cast<std::uint32_t>(names.size() - name_start)};
  const std::string_view key = item.Key(keys);
  for (std::size_t i = 0; i < 16 && i < key.size(); ++i) {
    item.key_head[i / 8] |= std::uint64_t{static_cast<unsigned char>(key[i])} << (8 * (7 - i % 8));
  }
  return item;
}

}  // namespace

std::vector<std::string> ListFiles(FileSystem& file_system, const std::string& folder_text) {
  // Names and keys go to one buffer each, so a large folder costs two growing
  // buffers rather than two small allocations a file.
  std::string names;
  std::string keys;
  std::vector<SortItem> items;
  file_system.Enumerate(folder_text + "*.*", [&](std::string_view name, std::uint32_t attributes) {
    if ((attributes & kNotListed) != 0) return;
    const std::size_t name_start = names.size();
    const std::size_t key_start = keys.size();
    names.append(name);
    file_system.AppendSortKey(name, keys);
    items.push_back(MakeSortItem(keys, key_start, names, name_start));
  });

  // Names the locale calls equal (a.txt and A.txt, or two names apart only by
  // an ignorable character) are different files here, and each is listed so
  // that each is converted; between them, byte order decides.
  std::sort(items.begin(), items.end(), [&keys, &names](const SortItem& a, const SortItem& b) {
    if (a.key_head[0] != b.key_head[0]) return a.key_head[0] < b.key_head[0];
    if (a.key_head[1] != b.key_head[1]) return a.key_head[1] < b.key_head[1];
    const int order = a.Key(keys).compare(b.Key(keys));
    return order != 0 ? order < 0 : a.Name(names) < b.Name(names);
  });
  std::string().swap(keys);  // the order is settled: free the keys before the entries are made
  const auto duplicates = std::unique(
      items.begin(), items.end(),
      [&names](const SortItem& a, const SortItem& b) { return a.Name(names) == b.Name(names); });
  items.erase(duplicates, items.end());

  std::vector<std::string> entries;
  if (items.empty()) {
    entries.emplace_back(kNoFilesEntry);
    return entries;
  }
  entries.reserve(items.size());
  for (const SortItem& item : items) entries.emplace_back(item.Name(names));
  return entries;
}

}  // namespace conversion
