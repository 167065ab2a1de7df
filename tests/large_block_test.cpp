// Large blocks: pooled ones share 2 MiB chunks, bigger ones are mapped
// apart; none may overlap another or lose its bytes when others are freed.
#include "base/large_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace tav {
namespace {

struct Block {
  std::uint8_t* data;
  std::size_t size;
  std::uint8_t fill;
};

bool Intact(const Block& b) {
  for (std::size_t i = 0; i < b.size; i += 4093)
    if (b.data[i] != b.fill) return false;
  return b.data[b.size - 1] == b.fill;
}

TEST(LargeBlocks, BlocksKeepTheirBytesWhileOthersComeAndGo) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // Pooled sizes, both sides of the largest pooled one, and mapped ones.
  const std::size_t sizes[] = {64 << 10,      (100 << 10) + 3, kMiB,      2 * kMiB - 64,
                               2 * kMiB - 63, 2 * kMiB,        700 << 10, 3 * kMiB + 5};
  std::vector<Block> live;
  std::uint8_t fill = 1;
  const auto add = [&](std::size_t size) {
    auto* data = static_cast<std::uint8_t*>(AllocateLargeBlock(size));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(data) % 64, 0u);
    std::memset(data, fill, size);
    live.push_back({data, size, fill++});
  };
  for (int round = 0; round < 3; ++round)
    for (std::size_t size : sizes) add(size);
  // Free every other block, then fill the gaps' chunks with new ones.
  std::vector<Block> kept;
  for (std::size_t i = 0; i < live.size(); ++i) {
    if (i % 2) {
      FreeLargeBlock(live[i].data, live[i].size);
    } else {
      kept.push_back(live[i]);
    }
  }
  live = kept;
  for (std::size_t size : sizes) add(size);
  for (const Block& b : live) EXPECT_TRUE(Intact(b)) << b.size;
  for (const Block& b : live) FreeLargeBlock(b.data, b.size);
  // After everything went back, blocks come again.
  add(64 << 10);
  EXPECT_TRUE(Intact(live.back()));
  FreeLargeBlock(live.back().data, live.back().size);
}

}  // namespace
}  // namespace tav
