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

// A key is kept in two parts: its head in the sort item itself, so that most
// comparisons of a large folder are settled without a trip to memory
// elsewhere, and the rest, its tail, kept apart.
constexpr std::size_t kHeadBytes = 7;

// A listed file as the sort sees it.
struct SortItem {
  // The key's first kHeadBytes bytes, zero-padded, then its length up to
  // kHeadBytes + 1, big-endian: heads compare as the keys' beginnings do, a
  // key that ends within them before a longer one.
  std::uint64_t key_head;
  Position key_tail;  // the key's bytes after its head, where the key is longer
  Position name;
};

std::uint64_t HeadOf(std::string_view key) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < kHeadBytes; ++i) {
    head = head << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0);
  }
  return head << 8 | std::min(key.size(), kHeadBytes + 1);
}

std::string_view TailOf(std::string_view key) {
  return key.size() > kHeadBytes ? key.substr(kHeadBytes) : std::string_view();
}

}  // namespace

EntryList ListFiles(FileSystem& file_system, const std::string& folder_text) {
  ByteBlocks names;
  ByteBlocks key_tails;
  std::vector<SortItem> items;
  // Quick keys compare only among themselves: the first name without one
  // turns the whole listing to sort keys.
  bool quick = true;
  std::string key;  // reused for each file
  const auto keep_key = [&](SortItem& item) {
    item.key_head = HeadOf(key);
    item.key_tail = key_tails.Keep(TailOf(key));
  };
  file_system.Enumerate(folder_text + "*.*", [&](std::string_view name, std::uint32_t attributes) {
    if ((attributes & kNotListed) != 0) return;
    // A name that is not one bare name would lead a path out of the folder.
    if (!file_system.IsBareName(name)) return;
    SortItem& item = items.emplace_back();
    item.name = names.Keep(name);
    key.clear();
    if (quick && file_system.AppendQuickSortKey(name, key)) {
      keep_key(item);
      return;
    }
    if (quick) {
      quick = false;
      key_tails.Clear();
      for (SortItem& earlier : items) {
        key.clear();
        file_system.AppendSortKey(names.At(earlier.name), key);
        keep_key(earlier);
      }
      return;
    }
    file_system.AppendSortKey(name, key);
    keep_key(item);
  });

  // Names the locale calls equal (a.txt and A.txt, or two names apart only by
  // an ignorable character) are different files here, and each is listed so
  // that each is converted; between them, byte order decides.
  std::sort(items.begin(), items.end(), [&](const SortItem& a, const SortItem& b) {
    if (a.key_head != b.key_head) return a.key_head < b.key_head;
    const int order = key_tails.At(a.key_tail).compare(key_tails.At(b.key_tail));
    return order != 0 ? order < 0 : names.At(a.name) < names.At(b.name);
  });
  key_tails.Clear();  // the order is settled
  std::vector<Position> lines;
  lines.reserve(items.size());
  for (const SortItem& item : items) {
    if (lines.empty() || names.At(lines.back()) != names.At(item.name)) lines.push_back(item.name);
  }
  std::vector<SortItem>().swap(items);

  if (lines.empty()) return EntryList{kNoFilesEntry};
  return EntryList(std::move(names), std::move(lines));
}

}  // namespace conversion
