// ListFiles: enumerate, filter, then sort once by the locale's sort keys, in
// memory that grows without ever being copied.
#include "FolderListing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace conversion {

namespace {

constexpr std::uint32_t kNotListed = kHidden | kSystem | kVolumeLabel | kDirectory;

// Pieces of bytes kept in chunks that never move or grow, so that a listing of
// a million names never holds a buffer twice, as a string does while it grows.
class PieceStore {
 public:
  void Add(std::string_view piece) {
    const std::size_t size = sizeof(std::uint32_t) + piece.size();
    if (room_ < size) {
      const std::size_t chunk_size = std::max(kChunkSize, size);
      chunks_.emplace_back(new char[chunk_size], 0);
      room_ = chunk_size;
    }
    auto& [bytes, used] = chunks_.back();
    const auto piece_size = static_cast<std::uint32_t>(piece.size());
    std::memcpy(bytes.get() + used, &piece_size, sizeof piece_size);
    std::memcpy(bytes.get() + used + sizeof piece_size, piece.data(), piece.size());
    used += size;
    room_ -= size;
  }

  // Calls visit with each piece, in the order they were added.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (const auto& [bytes, used] : chunks_) {
      for (std::size_t at = 0; at < used;) {
        std::uint32_t piece_size;
        std::memcpy(&piece_size, bytes.get() + at, sizeof piece_size);
        visit(std::string_view(bytes.get() + at + sizeof piece_size, piece_size));
        at += sizeof piece_size + piece_size;
      }
    }
  }

  void Clear() {
    chunks_.clear();
    chunks_.shrink_to_fit();
    room_ = 0;
  }

 private:
  static constexpr std::size_t kChunkSize = 256 * 1024;
  std::vector<std::pair<std::unique_ptr<char[]>, std::size_t>> chunks_;  // bytes, bytes used
  std::size_t room_ = 0;                                                 // left in the last chunk
};

// A listed file as the sort sees it: its key and name, and the key's first
// bytes, kept in the item itself so that most comparisons of a large folder
// are settled without a trip to the key.
struct SortItem {
  std::uint64_t key_head[2];  // the key's first 16 bytes, big-endian, zero-padded
  const char* key;
  const char* name;
  std::uint32_t key_size;
  std::uint32_t name_size;

  std::string_view Key() const { return {key, key_size}; }
  std::string_view Name() const { return {name, name_size}; }
};

bool ComesBefore(const SortItem& a, const SortItem& b) {
  if (a.key_head[0] != b.key_head[0]) return a.key_head[0] < b.key_head[0];
  if (a.key_head[1] != b.key_head[1]) return a.key_head[1] < b.key_head[1];
  const int order = a.Key().compare(b.Key());
  return order != 0 ? order < 0 : a.Name() < b.Name();
}

}  // namespace

std::vector<std::string> ListFiles(FileSystem& file_system, const std::string& folder_text) {
  PieceStore names;
  PieceStore keys;
  std::size_t count = 0;
  std::string key;  // reused for each file
  file_system.Enumerate(folder_text + "*.*", [&](std::string_view name, std::uint32_t attributes) {
    if ((attributes & kNotListed) != 0) return;
    // A name that is not one bare name would lead a path out of the folder.
    if (!file_system.IsBareName(name)) return;
    key.clear();
    file_system.AppendSortKey(name, key);
    names.Add(name);
    keys.Add(key);
    ++count;
  });

  // Made once the count is known, so the items never move while they grow.
  std::vector<SortItem> items(count);
  std::size_t index = 0;
  names.ForEach([&](std::string_view name) {
    items[index].name = name.data();
    items[index++].name_size = static_cast<std::uint32_t>(name.size());
  });
  index = 0;
  keys.ForEach([&](std::string_view key_piece) {
    SortItem& item = items[index++];
    item.key = key_piece.data();
    item.key_size = static_cast<std::uint32_t>(key_piece.size());
    item.key_head[0] = item.key_head[1] = 0;
    for (std::size_t i = 0; i < 16 && i < key_piece.size(); ++i) {
      item.key_head[i / 8] |= std::uint64_t{static_cast<unsigned char>(key_piece[i])}
                              << (8 * (7 - i % 8));
    }
  });

  // Names the locale calls equal (a.txt and A.txt, or two names apart only by
  // an ignorable character) are different files here, and each is listed so
  // that each is converted; between them, byte order decides.
  std::sort(items.begin(), items.end(), ComesBefore);
  keys.Clear();  // the order is settled
  std::vector<std::string_view> sorted_names;
  sorted_names.reserve(items.size());
  for (const SortItem& item : items) {
    if (sorted_names.empty() || sorted_names.back() != item.Name()) {
      sorted_names.push_back(item.Name());
    }
  }
  std::vector<SortItem>().swap(items);  // before the entries are made: the largest part

  std::vector<std::string> entries;
  if (sorted_names.empty()) {
    entries.emplace_back(kNoFilesEntry);
    return entries;
  }
  entries.reserve(sorted_names.size());
  for (const std::string_view name : sorted_names) entries.emplace_back(name);
  return entries;
}

}  // namespace conversion
