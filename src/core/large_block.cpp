#include "core/large_block.h"

#include <sys/mman.h>

#include <cstdint>

namespace tav {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

constexpr std::uintptr_t kPage = 4096;

std::size_t MappedSize(std::size_t bytes) {
  return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

}  // namespace

void* AllocateLargeBlock(std::size_t bytes) {
  const std::size_t size = MappedSize(bytes);
  if (size < bytes || size + kHugePage < size) throw std::bad_alloc();
  // One huge page more than needed, then the ends trimmed: the block starts
  // on a 2 MiB boundary, so that all of it can be mapped in 2 MiB pages.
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

void PopulatePages(void* block, std::size_t bytes) {
  const auto first = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t begin = (first + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = (first + bytes) & ~(kPage - 1);
  // Only a hint: kernels before 5.14 refuse it and the pages come on touch.
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

void FreeLargeBlock(void* block, std::size_t bytes) {
  if (block) ::munmap(block, MappedSize(bytes));
}

}  // namespace tav
