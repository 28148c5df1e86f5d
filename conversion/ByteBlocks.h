// Byte strings kept end to end in large blocks that never move or grow, each
// found again by a 32-bit position: a million names cost a few allocations and
// never sit in memory twice, as they would while one buffer grows. Blocks
// grow from small, so a short list stays small, to kBlockSize.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <string_view>
#include <utility>
#include <vector>

namespace conversion {

class ByteBlocks {
 public:
  using Position = std::uint32_t;

  // Blocks come from memory, which must outlive them.
  explicit ByteBlocks(std::pmr::memory_resource& memory = *std::pmr::new_delete_resource())
      : memory_(&memory) {}
  ByteBlocks(ByteBlocks&& other) noexcept
      : memory_(other.memory_), blocks_(std::exchange(other.blocks_, {})) {}
  ByteBlocks& operator=(ByteBlocks&& other) noexcept {
    if (this != &other) {
      Clear();
      memory_ = other.memory_;
      blocks_ = std::exchange(other.blocks_, {});
    }
    return *this;
  }
  ~ByteBlocks() { Clear(); }

  // Keeps bytes; returns where.
  Position Keep(std::string_view bytes) {
    const Position position = MakeRoom(SizeOf(bytes));
    Put(bytes);
    return position;
  }

  // Keeps first and then second right after it, where Next finds it; returns
  // where first is.
  Position KeepTwo(std::string_view first, std::string_view second) {
    assert(SizeOf(first) + SizeOf(second) <= kBlockSize && "two pieces kept together fit a block");
    const Position position = MakeRoom(SizeOf(first) + SizeOf(second));
    Put(first);
    Put(second);
    return position;
  }

  // Where the piece kept right after the one at position is.
  Position Next(Position position) const {
    const std::string_view piece = At(position);
    const char* block_start = blocks_[position >> kBlockBits].bytes;
    return static_cast<Position>(
        (position & ~(kBlockSize - 1)) |
        static_cast<std::size_t>(piece.data() + piece.size() - block_start));
  }

  // The bytes kept at position.
  std::string_view At(Position position) const {
    const char* at = blocks_[position >> kBlockBits].bytes + (position & (kBlockSize - 1));
    std::size_t length = static_cast<unsigned char>(*at++);
    if (length == kLongPiece) {
      std::uint32_t long_length;
      std::memcpy(&long_length, at, sizeof long_length);
      length = long_length;
      at += sizeof long_length;
    }
    return {at, length};
  }

  // How many pieces ahead of its turn a reader that visits pieces far apart
  // asks for each one.
  static constexpr std::size_t kFetchedAhead = 8;

  // Asks the processor to fetch the bytes kept at position ahead of their use,
  // for a reader that visits pieces far apart.
  void Prefetch(Position position) const {
    __builtin_prefetch(blocks_[position >> kBlockBits].bytes + (position & (kBlockSize - 1)));
  }

  // Lets every block go.
  void Clear() {
    for (const Block& block : blocks_) memory_->deallocate(block.bytes, block.capacity);
    std::vector<Block>().swap(blocks_);
  }

 private:
  static constexpr unsigned kBlockBits = 21;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;  // 2 MiB
  static constexpr std::size_t kFirstBlockSize = std::size_t{1} << 12;
  static constexpr std::size_t kLongPiece = 0xFF;  // a length byte that says four follow

  struct Block {
    char* bytes;
    std::size_t used;      // bytes taken from the start
    std::size_t capacity;  // bytes allocated
  };

  static std::size_t SizeOf(std::string_view piece) {
    return (piece.size() < kLongPiece ? 1 : 1 + sizeof(std::uint32_t)) + piece.size();
  }

  // Where size bytes go, in the last block or a new one, each new one twice
  // the size of the one before up to kBlockSize; a piece larger than that
  // gets a block of its own.
  Position MakeRoom(std::size_t size) {
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < size) {
      assert(blocks_.size() < (std::size_t{1} << (32 - kBlockBits)) && "pieces fit in 4 GiB");
      const std::size_t grown =
          blocks_.empty() ? kFirstBlockSize : std::min(2 * blocks_.back().capacity, kBlockSize);
      const std::size_t capacity = std::max(grown, size);
      blocks_.push_back({static_cast<char*>(memory_->allocate(capacity, 1)), 0, capacity});
    }
    return static_cast<Position>(((blocks_.size() - 1) << kBlockBits) | blocks_.back().used);
  }

  // Writes bytes, with their length before them, where MakeRoom made room.
  void Put(std::string_view bytes) {
    Block& block = blocks_.back();
    char* at = block.bytes + block.used;
    if (bytes.size() < kLongPiece) {
      *at++ = static_cast<char>(bytes.size());
    } else {
      *at++ = static_cast<char>(kLongPiece);
      const auto length = static_cast<std::uint32_t>(bytes.size());
      std::memcpy(at, &length, sizeof length);
      at += sizeof length;
    }
    std::memcpy(at, bytes.data(), bytes.size());
    block.used += SizeOf(bytes);
  }

  std::pmr::memory_resource* memory_;
  std::vector<Block> blocks_;
};

}  // namespace conversion
