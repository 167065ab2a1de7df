// The payload of a sample table box: a few header fields, then entries of
// one width. A payload that fits the scratch buffer is read in one piece; a
// larger one (the stsz of a day-long recording holds ten million sizes) is
// read a piece at a time while its entries are taken, so that no table is
// too large to be read.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/bytes.h"
#include "base/file_span.h"
#include "core/document.h"

namespace tav {

class TablePayload {
 public:
  // The header fields are read from the first kHeadSize bytes.
  static constexpr std::uint32_t kHeadSize = 32;

  // A payload already in memory (decoders under test).
  TablePayload(const ByteView& whole) : head_(whole), whole_(whole), size_(whole.size()) {}
  // The payload of a box, read from the file; empty after a failed read.
  TablePayload(Document& doc, const FileSpan& box);
  TablePayload(const TablePayload&) = delete;
  TablePayload& operator=(const TablePayload&) = delete;

  std::uint64_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The payload's first bytes (the whole payload when it is in memory).
  const ByteView& head() const { return head_; }

  // The number of entries of `width` bytes from payload position `first`
  // that the payload holds, at most `count`.
  std::size_t EntriesPresent(std::uint64_t first, std::uint64_t count, std::uint32_t width) const {
    const std::uint64_t room = size_ > first ? (size_ - first) / width : 0;
    return static_cast<std::size_t>(std::min(room, count));
  }

  // Hands n entries of `width` bytes from payload position `first` to
  // take(bytes, index) in runs of whole entries, bytes holding the entries
  // from `index` on. Returns the number of entries handed over: fewer than
  // n only when a read of the file delivered less.
  template <typename Take>
  std::size_t ForEachRun(std::uint64_t first, std::size_t n, std::uint32_t width,
                         Take&& take) const {
    if (n == 0) return 0;
    if (doc_ == nullptr) {
      const auto run = whole_.sub(first, std::uint64_t{width} * n);
      const std::size_t got = run.size() / width;
      if (got) take(run.first(got * width), std::size_t{0});
      return got;
    }
    const std::size_t perPiece = doc_->scratch.capacity() / width;
    for (std::size_t done = 0; done < n;) {
      const std::size_t want = std::min(perPiece, n - done);
      const ByteView piece = doc_->Read(static_cast<std::uint32_t>(want * width),
                                        AddOffset(at_, first + std::uint64_t{width} * done));
      const std::size_t got = piece.size() / width;
      if (got) take(piece.bytes().first(got * width), done);
      done += got;
      if (got < want) return done;
    }
    return n;
  }

 private:
  Document* doc_ = nullptr;  // set when the entries are read from the file
  FileOffset at_ = 0;        // the payload's file offset
  std::array<std::uint8_t, kHeadSize> headBytes_{};
  ByteView head_;
  ByteView whole_;
  std::uint64_t size_ = 0;
};

}  // namespace tav
