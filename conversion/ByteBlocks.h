// Byte strings kept end to end in large blocks that never move or grow, each
// found again by a 32-bit position: a million names cost a few allocations and
// never sit in memory twice, as they would while one buffer grows.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace conversion {

class ByteBlocks {
 public:
  using Position = std::uint32_t;

  // Keeps bytes; returns where.
  Position Keep(std::string_view bytes) {
    const bool short_piece = bytes.size() < kLongPiece;
    const std::size_t size = (short_piece ? 1 : 1 + sizeof(std::uint32_t)) + bytes.size();
    if (blocks_.empty() || kBlockSize - blocks_.back().used < size) {
      assert(blocks_.size() < (std::size_t{1} << (32 - kBlockBits)) && "pieces fit in 4 GiB");
      // A piece larger than a block gets a block of its own.
      blocks_.push_back({std::make_unique_for_overwrite<char[]>(std::max(kBlockSize, size)), 0});
    }
    Block& block = blocks_.back();
    const auto position = static_cast<Position>(((blocks_.size() - 1) << kBlockBits) | block.used);
    char* at = block.bytes.get() + block.used;
    if (short_piece) {
      *at++ = static_cast<char>(bytes.size());
    } else {
      *at++ = static_cast<char>(kLongPiece);
      const auto length = static_cast<std::uint32_t>(bytes.size());
      std::memcpy(at, &length, sizeof length);
      at += sizeof length;
    }
    std::memcpy(at, bytes.data(), bytes.size());
    block.used += size;
    return position;
  }

  // The bytes kept at position.
  std::string_view At(Position position) const {
    const char* at = blocks_[position >> kBlockBits].bytes.get() + (position & (kBlockSize - 1));
    std::size_t length = static_cast<unsigned char>(*at++);
    if (length == kLongPiece) {
      std::uint32_t long_length;
      std::memcpy(&long_length, at, sizeof long_length);
      length = long_length;
      at += sizeof long_length;
    }
    return {at, length};
  }

  // Calls visit(position, bytes) with each piece, in the order they were kept.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (std::size_t index = 0; index < blocks_.size(); ++index) {
      for (std::size_t offset = 0; offset < blocks_[index].used;) {
        const auto position = static_cast<Position>((index << kBlockBits) | offset);
        const std::string_view piece = At(position);
        visit(position, piece);
        offset = static_cast<std::size_t>(piece.data() + piece.size() -
                                          blocks_[index].bytes.get());
      }
    }
  }

  // Lets every block go.
  void Clear() { std::vector<Block>().swap(blocks_); }

 private:
  static constexpr unsigned kBlockBits = 18;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;  // 256 KiB
  static constexpr std::size_t kLongPiece = 0xFF;  // a length byte that says four follow

  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t used;  // bytes taken from the start
  };
  std::vector<Block> blocks_;
};

}  // namespace conversion
