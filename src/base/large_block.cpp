#include "base/large_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>

namespace tav {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

// Blocks smaller than a huge page are carved one after the other out of
// shared 2 MiB chunks; each chunk starts with this header and goes back to
// the system when its last block is freed.
struct ChunkHeader {
  std::size_t used;  // bytes carved so far, header included
  std::size_t live;  // blocks not yet freed
};
constexpr std::size_t kBlockAlign = 64;
constexpr std::size_t kHeaderSize = (sizeof(ChunkHeader) + kBlockAlign - 1) & ~(kBlockAlign - 1);
constexpr std::size_t kPooledMax = kHugePage - kHeaderSize;

std::size_t MappedSize(std::size_t bytes) {
  return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

// `size` bytes (a multiple of 2 MiB) starting on a 2 MiB boundary, so that
// all of them can be mapped in 2 MiB pages.
void* MapAligned(std::size_t size) {
  if (size + kHugePage < size) throw std::bad_alloc();
  // One huge page more than needed, then the ends trimmed.
  void* mapped =
      ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto first = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t start = (first + kHugePage - 1) & ~(kHugePage - 1);
  if (start > first) ::munmap(mapped, start - first);
  if (start - first < kHugePage)
    ::munmap(reinterpret_cast<void*>(start + size), kHugePage - (start - first));
  void* block = reinterpret_cast<void*>(start);
  // Only a hint: without 2 MiB pages the block is mapped in 4 KiB pages.
  ::madvise(block, size, MADV_HUGEPAGE);
  return block;
}

class ChunkPool {
 public:
  void* allocate(std::size_t bytes) {
    const std::size_t size = (bytes + kBlockAlign - 1) & ~(kBlockAlign - 1);
    const std::lock_guard<std::mutex> lock(mutex_);
    ChunkHeader* chunk = current_;
    if (chunk == nullptr || chunk->used + size > kHugePage) {
      // The room left in the chunk before the newest is mapped already: a
      // block that fits there takes no fresh page.
      if (previous_ != nullptr && previous_->used + size <= kHugePage) {
        chunk = previous_;
      } else {
        ChunkHeader* fresh = static_cast<ChunkHeader*>(MapAligned(kHugePage));
        *fresh = {kHeaderSize, 0};
        if (current_ != nullptr && current_->live == 0) {
          ::munmap(current_, kHugePage);
        } else if (current_ != nullptr) {
          previous_ = current_;
        }
        current_ = chunk = fresh;
      }
    }
    void* block = reinterpret_cast<char*>(chunk) + chunk->used;
    chunk->used += size;
    ++chunk->live;
    return block;
  }

  void free(void* block) {
    auto* chunk =
        reinterpret_cast<ChunkHeader*>(reinterpret_cast<std::uintptr_t>(block) & ~(kHugePage - 1));
    const std::lock_guard<std::mutex> lock(mutex_);
    if (--chunk->live > 0) return;
    if (chunk == current_) {
      chunk->used = kHeaderSize;  // carved again from the start, already mapped
    } else {
      if (chunk == previous_) previous_ = nullptr;
      ::munmap(chunk, kHugePage);
    }
  }

 private:
  std::mutex mutex_;
  ChunkHeader* current_ = nullptr;
  ChunkHeader* previous_ = nullptr;  // the newest before current_, while it holds blocks
};

ChunkPool& Pool() {
  // Never destroyed: blocks may be freed by other objects' destructors at exit.
  static ChunkPool* pool = new ChunkPool;
  return *pool;
}

}  // namespace

void* AllocateLargeBlock(std::size_t bytes) {
  if (bytes <= kPooledMax) return Pool().allocate(bytes);
  const std::size_t size = MappedSize(bytes);
  if (size < bytes) throw std::bad_alloc();
  return MapAligned(size);
}

void FreeLargeBlock(void* block, std::size_t bytes) {
  if (block == nullptr) return;
  if (bytes <= kPooledMax) {
    Pool().free(block);
  } else {
    ::munmap(block, MappedSize(bytes));
  }
}

}  // namespace tav
