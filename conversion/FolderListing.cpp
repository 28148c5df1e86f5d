// ListFiles: enumerate, filter, then sort once by sort keys, quick ones where
// every name has one, in blocks of memory that are never copied.
#include "FolderListing.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "ByteBlocks.h"

namespace conversion {

namespace {

using Position = ByteBlocks::Position;

constexpr std::uint32_t kNotListed = kHidden | kSystem | kVolumeLabel | kDirectory;

// A listed file as the sort sees it: where its key and name are kept, and the
// key's first bytes, kept in the item itself so that most comparisons of a
// large folder are settled without a trip to the key.
struct SortItem {
  std::uint64_t key_head;  // the key's first 8 bytes, big-endian, zero-padded
  Position key;
  Position name;
};

std::uint64_t HeadOf(std::string_view key) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < sizeof head; ++i) {
    head = head << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0);
  }
  return head;
}

}  // namespace

EntryList ListFiles(FileSystem& file_system, const std::string& folder_text) {
  ByteBlocks names;
  ByteBlocks keys;
  std::size_t count = 0;
  // Quick keys compare only among themselves: the first name without one
  // turns the whole listing to sort keys.
  bool quick = true;
  std::string key;  // reused for each file
  const auto keep_sort_key = [&](std::string_view name) {
    key.clear();
    file_system.AppendSortKey(name, key);
    keys.Keep(key);
  };
  file_system.Enumerate(folder_text + "*.*", [&](std::string_view name, std::uint32_t attributes) {
    if ((attributes & kNotListed) != 0) return;
    // A name that is not one bare name would lead a path out of the folder.
    if (!file_system.IsBareName(name)) return;
    names.Keep(name);
    ++count;
    key.clear();
    if (quick && file_system.AppendQuickSortKey(name, key)) {
      keys.Keep(key);
      return;
    }
    if (quick) {
      quick = false;
      keys.Clear();
      names.ForEach([&](Position, std::string_view kept) { keep_sort_key(kept); });
      return;
    }
    keep_sort_key(name);
  });

  // Made once the count is known, so the items never move while they grow.
  std::vector<SortItem> items(count);
  std::size_t index = 0;
  names.ForEach([&](Position position, std::string_view) { items[index++].name = position; });
  index = 0;
  keys.ForEach([&](Position position, std::string_view key_piece) {
    SortItem& item = items[index++];
    item.key = position;
    item.key_head = HeadOf(key_piece);
  });

  // Names the locale calls equal (a.txt and A.txt, or two names apart only by
  // an ignorable character) are different files here, and each is listed so
  // that each is converted; between them, byte order decides.
  std::sort(items.begin(), items.end(), [&](const SortItem& a, const SortItem& b) {
    if (a.key_head != b.key_head) return a.key_head < b.key_head;
    const int order = keys.At(a.key).compare(keys.At(b.key));
    return order != 0 ? order < 0 : names.At(a.name) < names.At(b.name);
  });
  keys.Clear();  // the order is settled
  std::vector<Position> lines;
  lines.reserve(items.size());
  for (const SortItem& item : items) {
    if (lines.empty() || names.At(lines.back()) != names.At(item.name)) lines.push_back(item.name);
  }
  std::vector<SortItem>().swap(items);

  if (lines.empty()) return EntryList{kNoFilesEntry};
  lines.shrink_to_fit();
  return EntryList(std::move(names), std::move(lines));
}

}  // namespace conversion
