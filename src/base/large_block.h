// Large blocks in 2 MiB pages.
//
// Fresh memory is mapped on first touch, one fault per 4 KiB page. Where a
// block of 64 KiB or more is filled in whole (the scratch buffer as reads
// fill it, a decoded sample table, the lines of a long listing), 2 MiB pages
// take one fault where 4 KiB pages take 512; on a virtual machine each of
// those faults, and the first access of each 4 KiB page, is expensive
// (docs/performance.md has the figures). Blocks are still mapped only as far
// as they are touched, in steps of 2 MiB; where the kernel has no such pages
// they are mapped in 4 KiB pages as usual.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace tav {

// Blocks from this size up are large blocks. Those of 2 MiB and more are
// mapped apart, aligned to and rounded up to 2 MiB; smaller ones are carved
// one after the other out of shared 2 MiB chunks, so that a file's many
// medium-sized columns fill a few huge pages instead of one each, or a
// fault per 4 KiB page from the heap. A block that does not fit the newest
// chunk goes into the one before it where it fits (its room is mapped
// already). A chunk goes back to the system when its last block is freed;
// the newest one is kept and carved again.
inline constexpr std::size_t kLargeBlockMin = std::size_t{64} << 10;

// Under AddressSanitizer every block comes from the heap, where it checks
// each access against the block's end.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kLargeBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kLargeBlocks = false;
#else
inline constexpr bool kLargeBlocks = true;
#endif
#else
inline constexpr bool kLargeBlocks = true;
#endif

void* AllocateLargeBlock(std::size_t bytes);
// bytes: as given to AllocateLargeBlock.
void FreeLargeBlock(void* block, std::size_t bytes);

// An allocator that hands out blocks of kLargeBlockMin and more as large
// blocks and smaller ones from the heap.
template <typename T>
struct LargeBlockAllocator {
  using value_type = T;

  LargeBlockAllocator() = default;
  template <typename U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t bytes = n * sizeof(T);
    if (kLargeBlocks && bytes >= kLargeBlockMin) return static_cast<T*>(AllocateLargeBlock(bytes));
    return static_cast<T*>(::operator new(bytes));
  }
  void deallocate(T* p, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (kLargeBlocks && bytes >= kLargeBlockMin) {
      FreeLargeBlock(p, bytes);
    } else {
      ::operator delete(p);
    }
  }
  // Elements made without a value are default-initialised: resize() and a
  // sized constructor leave numbers unset, as new T[n] does, so that a
  // column about to be filled is not zeroed first. assign(n, 0) zeroes.
  template <typename U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const LargeBlockAllocator<U>&) const {
    return true;
  }
};

// A vector on that allocator, for the arrays that grow with a file's tables.
// It takes and compares with a std::vector of the same elements.
template <typename T>
class LargeVector : public std::vector<T, LargeBlockAllocator<T>> {
  using Base = std::vector<T, LargeBlockAllocator<T>>;

 public:
  using Base::Base;
  LargeVector() = default;
  LargeVector(const std::vector<T>& v) : Base(v.begin(), v.end()) {}
  LargeVector& operator=(const std::vector<T>& v) {
    this->assign(v.begin(), v.end());
    return *this;
  }
  friend bool operator==(const LargeVector& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
};

}  // namespace tav
