// ListFiles: enumerate, filter, then sort once by sort keys, quick ones where
// every name has one, in blocks of memory that are never copied.
#include "FolderListing.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <string_view>
#include <utility>
#include <vector>

#include "ByteBlocks.h"

namespace conversion {

namespace {

using Position = ByteBlocks::Position;

constexpr std::uint32_t kNotListed = kHidden | kSystem | kVolumeLabel | kDirectory;

// A key is kept in two parts: its head in the sort item itself, so that
// comparisons are settled without a trip to memory elsewhere, and the rest,
// its tail, just before the name.
constexpr std::size_t kHeadBytes = 7;

// The key's first kHeadBytes bytes, zero-padded, then its length up to
// kHeadBytes + 1, big-endian: heads compare as the keys' beginnings do, a key
// that ends within them before a longer one, and equal heads of a length
// below kHeadBytes + 1 are of equal keys.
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

// A listed file as the sort sees it: twelve bytes, a million of them 12 MB.
struct SortItem {
  std::uint32_t head_high, head_low;  // HeadOf its key, in two
  Position tail;                      // its key's bytes after the first head's, its name next

  std::uint64_t Head() const { return std::uint64_t{head_high} << 32 | head_low; }
  void SetHead(std::uint64_t head) {
    head_high = static_cast<std::uint32_t>(head >> 32);
    head_low = static_cast<std::uint32_t>(head);
  }
};

using ItemIterator = std::pmr::vector<SortItem>::iterator;

// Sorted items' keys lie far apart, in the order the folder was read: each is
// asked for ahead of its turn.
constexpr std::size_t kFetchedAhead = ByteBlocks::kFetchedAhead;

// Ranges shorter than this are sorted by comparing heads; longer ones a byte
// of the heads at a time, which moves each item a few times in all.
constexpr std::ptrdiff_t kSortedByComparing = 64;

// Sorts the items [begin, end), which agree on their heads' bytes above
// shift + 8, by their heads: in place, by the byte at shift, then each
// bucket of equal such bytes by the next.
void SortByHeads(ItemIterator begin, ItemIterator end, int shift = 56) {
  const auto byte_of = [&shift](const SortItem& item) {
    return static_cast<unsigned>(item.Head() >> shift) & 0xFF;
  };
  while (end - begin >= kSortedByComparing) {
    std::array<std::size_t, 256> counts{};
    for (ItemIterator item = begin; item != end; ++item) ++counts[byte_of(*item)];
    if (counts[byte_of(*begin)] == static_cast<std::size_t>(end - begin)) {
      // One byte throughout: on to the next.
      if (shift == 0) return;
      shift -= 8;
      continue;
    }
    // Each item swapped straight into the next free place of its bucket.
    std::array<ItemIterator, 256> next;
    std::array<ItemIterator, 256> bucket_end;
    ItemIterator at = begin;
    for (std::size_t byte = 0; byte < 256; ++byte) {
      next[byte] = at;
      at += static_cast<std::ptrdiff_t>(counts[byte]);
      bucket_end[byte] = at;
    }
    for (std::size_t byte = 0; byte < 256; ++byte) {
      while (next[byte] != bucket_end[byte]) {
        SortItem item = *next[byte];
        for (unsigned home = byte_of(item); home != byte; home = byte_of(item)) {
          std::swap(item, *next[home]++);
        }
        *next[byte]++ = item;
      }
    }
    if (shift == 0) return;
    for (std::size_t byte = 0; byte < 256; ++byte) {
      if (counts[byte] > 1) {
        SortByHeads(bucket_end[byte] - static_cast<std::ptrdiff_t>(counts[byte]), bucket_end[byte],
                    shift - 8);
      }
    }
    return;
  }
  std::sort(begin, end, [](const SortItem& a, const SortItem& b) { return a.Head() < b.Head(); });
}

// Sorts the items [begin, end), whose keys agree on their first depth bytes
// and whose heads are of the bytes after those: by heads, then each run of
// equal heads by the next bytes of its keys, read once an item a round, so
// that a folder of names alike in their first letters costs few trips to
// memory elsewhere. Names the locale calls equal (a.txt and A.txt, or two
// names apart only by an ignorable character) are different files here, and
// each is listed so that each is converted; between them, byte order decides.
void SortFrom(ItemIterator begin, ItemIterator end, std::size_t depth, const ByteBlocks& kept) {
  SortByHeads(begin, end);
  for (ItemIterator run = begin; run != end;) {
    const std::uint64_t head = run->Head();
    const ItemIterator run_end =
        std::find_if(run + 1, end, [&](const SortItem& item) { return item.Head() != head; });
    if (run_end - run > 1) {
      if ((head & 0xFF) <= kHeadBytes) {
        // The keys end within their heads: they are equal.
        std::sort(run, run_end, [&](const SortItem& a, const SortItem& b) {
          return kept.At(kept.Next(a.tail)) < kept.At(kept.Next(b.tail));
        });
      } else {
        const std::size_t next_depth = depth + kHeadBytes;
        for (ItemIterator item = run; item != run_end; ++item) {
          if (static_cast<std::size_t>(run_end - item) > kFetchedAhead) {
            kept.Prefetch(item[kFetchedAhead].tail);
          }
          item->SetHead(HeadOf(kept.At(item->tail).substr(next_depth - kHeadBytes)));
        }
        SortFrom(run, run_end, next_depth, kept);
      }
    }
    run = run_end;
  }
}

}  // namespace

EntryList ListFiles(FileSystem& file_system, const std::string& folder_text, bool* read_whole,
                    const ListingProgress& progress) {
  std::pmr::memory_resource& memory = file_system.ListingMemory();
  ByteBlocks kept(memory);  // each file's key tail, then its name
  std::pmr::vector<SortItem> items(&memory);
  // Quick keys compare only among themselves: the first name without one
  // turns the whole listing to sort keys.
  bool quick = true;
  std::string key;  // reused for each file
  std::size_t entries_read = 0;  // listed or not
  const auto keep = [&](ByteBlocks& blocks, SortItem& item, std::string_view name) {
    item.SetHead(HeadOf(key));
    item.tail = blocks.KeepTwo(TailOf(key), name);
  };
  const Enumeration read = file_system.Enumerate(
      folder_text + "*.*", [&](std::string_view name, std::uint32_t attributes) {
        if (progress && ++entries_read % kListingProgressStep == 0) progress(items.size());
        if ((attributes & kNotListed) != 0) return;
        // A name that is not one bare name would lead a path out of the folder.
        if (!file_system.IsBareName(name)) return;
        SortItem& item = items.emplace_back();
        key.clear();
        if (quick && file_system.AppendQuickSortKey(name, key)) {
          keep(kept, item, name);
          return;
        }
        if (!quick) {
          file_system.AppendSortKey(name, key);
          keep(kept, item, name);
          return;
        }
        quick = false;
        ByteBlocks rekept(memory);
        items.pop_back();
        for (SortItem& earlier : items) {
          key.clear();
          const std::string_view earlier_name = kept.At(kept.Next(earlier.tail));
          file_system.AppendSortKey(earlier_name, key);
          keep(rekept, earlier, earlier_name);
        }
        kept = std::move(rekept);
        SortItem& current = items.emplace_back();
        key.clear();
        file_system.AppendSortKey(name, key);
        keep(kept, current, name);
      });
  if (read_whole != nullptr) *read_whole = read != Enumeration::kBrokeOff;

  SortFrom(items.begin(), items.end(), 0, kept);
  std::pmr::vector<Position> lines(&memory);
  lines.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i + kFetchedAhead < items.size()) kept.Prefetch(items[i + kFetchedAhead].tail);
    const Position name = kept.Next(items[i].tail);
    if (lines.empty() || kept.At(lines.back()) != kept.At(name)) lines.push_back(name);
  }
  std::pmr::vector<SortItem>(&memory).swap(items);

  if (lines.empty()) return EntryList{kNoFilesEntry};
  // The key tails stay between the names: taking them out would cost a copy
  // of every name.
  return EntryList(std::move(kept), std::move(lines));
}

}  // namespace conversion
