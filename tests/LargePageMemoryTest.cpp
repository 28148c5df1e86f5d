// Large-page memory: blocks on either side of a large page, each whole and
// writable, and a byte store that spreads a list over many of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ByteBlocks.h"
#include "LargePageMemory.h"

namespace platform {
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Every byte of each block is written and read back while the others are
// held, so that a block cut short or two blocks that overlap show.
TEST(LargePageMemory, HandsOutWholeBlocksThatNeverOverlap) {
  std::pmr::memory_resource& memory = LargePageMemory();
  const std::vector<std::size_t> sizes = {
      1, 4096, kLargePage - 1, kLargePage, kLargePage + 1, 5 * kLargePage + 3, 64};
  std::vector<unsigned char*> blocks;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    auto* block = static_cast<unsigned char*>(memory.allocate(sizes[i], 8));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
    if (sizes[i] >= kLargePage) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kLargePage, 0u);
    }
    std::memset(block, static_cast<int>(i + 1), sizes[i]);
    blocks.push_back(block);
  }
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::vector<unsigned char> expected(sizes[i], static_cast<unsigned char>(i + 1));
    EXPECT_EQ(std::memcmp(blocks[i], expected.data(), sizes[i]), 0) << "block of " << sizes[i];
    memory.deallocate(blocks[i], sizes[i], 8);
  }
}

// Enough names for the store's largest blocks, every one read back.
TEST(LargePageMemory, KeepsAListOverManyLargeBlocks) {
  conversion::ByteBlocks kept(LargePageMemory());
  std::vector<conversion::ByteBlocks::Position> positions;
  const auto name_of = [](int i) {
    return "Отчет за квартал " + std::to_string(i) + std::string(i % 300, 'x') + ".txt";
  };
  for (int i = 0; i < 40'000; ++i) positions.push_back(kept.Keep(name_of(i)));
  for (int i = 0; i < 40'000; ++i) ASSERT_EQ(kept.At(positions[i]), name_of(i)) << i;
}

}  // namespace
}  // namespace platform
