// Reading ahead along a chain: every block handed out holds the file's own
// bytes at its place, reads off the chain go to the file, and the thread
// stops at the chain's end, at the end of the file and when told to,
// whether the ring is full or empty.
#include "base/chain_prefetch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "support/builders.h"

namespace tav {
namespace {

// Records of a big-endian 32-bit length (itself included) and filler bytes
// that name their position, so that a block from the wrong place shows.
test::Bytes Chain(const std::vector<std::uint32_t>& lengths) {
  test::Bytes out;
  for (std::uint32_t length : lengths) {
    const std::size_t at = out.size();
    test::PutU32BE(out, length);
    for (std::uint32_t i = 4; i < length; ++i) out.push_back(static_cast<std::uint8_t>((at + i) * 7));
  }
  return out;
}

// The next record whose length lies outside the block; 512 bytes there.
ChainStep Step(FileOffset at, ByteView block) {
  FileOffset position = at;
  while (block.has(position - at, 4)) {
    const std::uint32_t length = block.u32be(position - at);
    if (length < 4) return {};
    position += length;
  }
  return {position, 512, false};
}

struct OpenFile {
  test::TempFile file;
  int fd;
  explicit OpenFile(const test::Bytes& content)
      : file(content, "chain.bin"), fd(::open(file.path().c_str(), O_RDONLY)) {}
  ~OpenFile() { ::close(fd); }
};

bool SameBytes(const test::Bytes& file, const PrefetchedBlock& block, const std::uint8_t* bytes) {
  return block.at + block.size <= file.size() &&
         std::memcmp(bytes, file.data() + block.at, block.size) == 0;
}

TEST(ChainPrefetch, BlocksHoldTheFilesBytesAlongTheChain) {
  // Records shorter and longer than a block, and runs of short ones that
  // share a block.
  std::mt19937 random(7);
  std::vector<std::uint32_t> lengths;
  for (int i = 0; i < 3000; ++i)
    lengths.push_back(i % 5 == 0 ? 4 + random() % 9000 : 4 + random() % 300);
  const test::Bytes content = Chain(lengths);
  OpenFile f(content);
  ChainPrefetcher prefetcher;
  prefetcher.Start(f.fd, 0, ChainPrefetcher::kBlockSize, Step);
  if (!prefetcher.running()) GTEST_SKIP() << "one processor: nothing is read ahead";

  std::vector<std::uint8_t> bytes(ChainPrefetcher::kBlockSize);
  PrefetchedBlock block;
  std::size_t taken = 0;
  FileOffset position = 0;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    // The walk reads each record's length, and in a long record a byte
    // that no block of the chain holds: the walk reads that one itself.
    if (prefetcher.Take(position, bytes.data(), block)) {
      ++taken;
      ASSERT_TRUE(SameBytes(content, block, bytes.data())) << "record " << i;
      ASSERT_LE(block.at, position);
      ASSERT_GT(block.at + block.size, position);
    }
    if (lengths[i] > 5000) EXPECT_FALSE(prefetcher.Take(position + 4000, bytes.data(), block));
    position += lengths[i];
  }
  // The records that share a block with the one before are not handed out
  // on their own; the others are.
  EXPECT_GT(taken, lengths.size() / 3);
  EXPECT_FALSE(prefetcher.Take(position, bytes.data(), block));  // the chain's end
  prefetcher.Stop();
  EXPECT_FALSE(prefetcher.running());
}

TEST(ChainPrefetch, TheFilesEndEndsTheChain) {
  // The last record claims more than the file holds: its block is short.
  test::Bytes content = Chain({600, 700, 300});
  content.resize(content.size() - 100);
  OpenFile f(content);
  ChainPrefetcher prefetcher;
  prefetcher.Start(f.fd, 0, 512, Step);
  if (!prefetcher.running()) GTEST_SKIP();
  std::vector<std::uint8_t> bytes(ChainPrefetcher::kBlockSize);
  PrefetchedBlock block;
  ASSERT_TRUE(prefetcher.Take(1300, bytes.data(), block));
  EXPECT_EQ(block.at, 1300u);
  EXPECT_EQ(block.size, 200u);
  EXPECT_TRUE(block.end);
  EXPECT_TRUE(SameBytes(content, block, bytes.data()));
  EXPECT_FALSE(prefetcher.Take(2000, bytes.data(), block));
}

TEST(ChainPrefetch, StopsWhateverTheRingHolds) {
  const test::Bytes content = Chain(std::vector<std::uint32_t>(5000, 100));
  OpenFile f(content);
  std::vector<std::uint8_t> bytes(ChainPrefetcher::kBlockSize);
  PrefetchedBlock block;
  ChainPrefetcher prefetcher;
  // Stopped at once, after a full ring (nothing taken), after one block
  // taken, and started again each time.
  for (int round = 0; round < 3; ++round) {
    prefetcher.Start(f.fd, 0, 512, Step);
    if (round == 1) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (round == 2 && prefetcher.running()) {
      ASSERT_TRUE(prefetcher.Take(0, bytes.data(), block));
      EXPECT_TRUE(SameBytes(content, block, bytes.data()));
    }
    prefetcher.Stop();
    EXPECT_FALSE(prefetcher.running());
    EXPECT_FALSE(prefetcher.Take(0, bytes.data(), block));
  }
}

}  // namespace
}  // namespace tav
