// Large blocks: pooled ones share 2 MiB chunks, bigger ones are mapped
// apart; none may overlap another or lose its bytes when others are freed.
// Segmented arrays grow over them without moving an element.
#include "base/large_block.h"
#include "base/segmented_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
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

TEST(SegmentedArrays, ElementsStayPutAndKeepTheirValues) {
  using Array = SegmentedArray<std::uint64_t>;
  constexpr std::size_t kFirst = Array::kFirst;
  // Sizes at and around segment ends, and one of millions of elements
  // (segments in 2 MiB pages).
  for (const std::size_t n : {std::size_t{1}, kFirst, kFirst + 1, 2 * kFirst, 5 * kFirst + 3,
                              std::size_t{3} << 20}) {
    Array a;
    a.push_back(7);
    const std::uint64_t* first = &a[0];
    for (std::size_t i = 1; i < n; ++i) a.push_back(i * 3);
    EXPECT_EQ(&a[0], first) << n;  // growing moved nothing
    ASSERT_EQ(a.size(), n);
    bool same = a[0] == 7;
    for (std::size_t i = 1; i < n; ++i) same = same && a[i] == i * 3;
    EXPECT_TRUE(same) << n;
    // Shrinking and growing again: the kept elements stay.
    a.resize(n / 2);
    a.shrink_to_fit();
    a.resize(n + 10);
    same = a.size() == n + 10 && (n / 2 == 0 || a[0] == 7);
    for (std::size_t i = 1; i < n / 2; ++i) same = same && a[i] == i * 3;
    EXPECT_TRUE(same) << n;
    Array copy = a;
    Array moved = std::move(a);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(copy.size(), moved.size());
    EXPECT_TRUE(std::equal(copy.begin(), copy.begin() + static_cast<std::ptrdiff_t>(n / 2),
                           moved.begin()));
  }
}

TEST(SegmentedArrays, ElementsWithResourcesAreMadeAndUnmadeOnce) {
  // Strings too long to be kept inside the string: a leak or a double
  // release shows under the sanitizers.
  SegmentedArray<std::string> a;
  for (int i = 0; i < 5000; ++i) a.emplace_back(40, static_cast<char>('a' + i % 26));
  a.resize(100);
  a.resize(3000);
  EXPECT_TRUE(a[2999].empty());
  EXPECT_EQ(a[99], std::string(40, static_cast<char>('a' + 99 % 26)));
  SegmentedArray<std::string> b = a;
  a.clear();
  EXPECT_EQ(b[26], std::string(40, 'a'));
}

}  // namespace
}  // namespace tav
