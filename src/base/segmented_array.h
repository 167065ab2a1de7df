// An array that grows by segments, each as large as all before it.
//
// A vector that doubles copies its elements at each step, so that a table
// of 700,000 boxes has touched about twice its memory by the end, and fresh
// memory is what costs (large_block.h). Here growing adds a segment and
// copies nothing: every element is written once and never moves, so a
// reference to it stays good while the array grows. Segments come from the
// large-block allocator: small ones from the heap, large ones in 2 MiB pages
// mapped as far as they are touched.
#pragma once

#include <bit>
#include <cstddef>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

#include "base/large_block.h"

namespace tav {

template <typename T>
class SegmentedArray {
 public:
  // Elements in the first segment (a power of two); segment k >= 1 holds
  // kFirst << (k - 1), so segment k starts at element kFirst << (k - 1).
  static constexpr std::size_t kFirst =
      std::bit_ceil(sizeof(T) >= 256 ? std::size_t{16} : std::size_t{4096} / sizeof(T));
  static constexpr int kFirstShift = std::countr_zero(kFirst);
  static constexpr int kMaxSegments = 48;

  template <typename Array, typename Value>
  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;
    Iterator() = default;
    Iterator(Array* a, std::size_t i) : a_(a), i_(i) {}
    reference operator*() const { return (*a_)[i_]; }
    pointer operator->() const { return &(*a_)[i_]; }
    reference operator[](difference_type n) const { return (*a_)[i_ + n]; }
    Iterator& operator++() { return ++i_, *this; }
    Iterator operator++(int) { return {a_, i_++}; }
    Iterator& operator--() { return --i_, *this; }
    Iterator operator--(int) { return {a_, i_--}; }
    Iterator& operator+=(difference_type n) { return i_ += n, *this; }
    Iterator& operator-=(difference_type n) { return i_ -= n, *this; }
    friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
    friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
    friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.i_ == b.i_; }
    friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.i_ <=> b.i_; }

   private:
    Array* a_ = nullptr;
    std::size_t i_ = 0;
  };
  using iterator = Iterator<SegmentedArray, T>;
  using const_iterator = Iterator<const SegmentedArray, const T>;
  using value_type = T;
  using size_type = std::size_t;

  SegmentedArray() = default;
  SegmentedArray(const SegmentedArray& o) {
    for (std::size_t i = 0; i < o.size_; ++i) push_back(o[i]);
  }
  SegmentedArray(SegmentedArray&& o) noexcept { swap(o); }
  SegmentedArray& operator=(const SegmentedArray& o) {
    if (this != &o) {
      SegmentedArray copy(o);
      swap(copy);
    }
    return *this;
  }
  SegmentedArray& operator=(SegmentedArray&& o) noexcept {
    SegmentedArray gone(std::move(o));
    swap(gone);
    return *this;
  }
  ~SegmentedArray() { Free(); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  T& operator[](std::size_t i) { return segments_[SegmentOf(i)][i - StartOf(SegmentOf(i))]; }
  const T& operator[](std::size_t i) const {
    return segments_[SegmentOf(i)][i - StartOf(SegmentOf(i))];
  }
  T& back() { return (*this)[size_ - 1]; }
  const T& back() const { return (*this)[size_ - 1]; }

  iterator begin() { return {this, 0}; }
  iterator end() { return {this, size_}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

  void push_back(const T& value) { ::new (static_cast<void*>(Slot())) T(value); ++size_; }
  void push_back(T&& value) { ::new (static_cast<void*>(Slot())) T(std::move(value)); ++size_; }
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    T* p = ::new (static_cast<void*>(Slot())) T(std::forward<Args>(args)...);
    ++size_;
    return *p;
  }
  // New elements are default-initialised, as LargeVector's are.
  void resize(std::size_t n) {
    while (size_ > n) {
      --size_;
      if constexpr (!std::is_trivially_destructible_v<T>) (*this)[size_].~T();
    }
    while (size_ < n) {
      ::new (static_cast<void*>(Slot())) T;
      ++size_;
    }
  }
  void clear() { Free(); }
  // The segments past the last element go back.
  void shrink_to_fit() {
    for (int k = kMaxSegments - 1; k >= 0; --k) {
      if (segments_[k] == nullptr) continue;
      if (size_ > StartOf(k)) break;
      Allocator().deallocate(segments_[k], CapacityOf(k));
      segments_[k] = nullptr;
    }
  }
  void swap(SegmentedArray& o) noexcept {
    for (int k = 0; k < kMaxSegments; ++k) std::swap(segments_[k], o.segments_[k]);
    std::swap(size_, o.size_);
  }

 private:
  using Allocator = LargeBlockAllocator<T>;

  static int SegmentOf(std::size_t i) { return std::bit_width(i >> kFirstShift); }
  static std::size_t StartOf(int k) { return k == 0 ? 0 : kFirst << (k - 1); }
  static std::size_t CapacityOf(int k) { return k == 0 ? kFirst : kFirst << (k - 1); }

  // Room for the element at size_, its segment added where it starts one.
  T* Slot() {
    const int k = SegmentOf(size_);
    if (k >= kMaxSegments) throw std::bad_alloc();
    if (segments_[k] == nullptr) segments_[k] = Allocator().allocate(CapacityOf(k));
    return segments_[k] + (size_ - StartOf(k));
  }

  void Free() {
    if constexpr (!std::is_trivially_destructible_v<T>)
      for (std::size_t i = size_; i > 0; --i) (*this)[i - 1].~T();
    size_ = 0;
    for (int k = 0; k < kMaxSegments; ++k) {
      if (segments_[k] != nullptr) Allocator().deallocate(segments_[k], CapacityOf(k));
      segments_[k] = nullptr;
    }
  }

  T* segments_[kMaxSegments] = {};
  std::size_t size_ = 0;
};

}  // namespace tav
