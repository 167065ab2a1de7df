// A dump of any span of a file, the whole file included, as a line source:
// its rows are made when read (the panes read the rows in view), from
// blocks of the file read on demand and kept in a small cache. A 100 GiB
// file costs the cache, never the file's size.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/file_access.h"
#include "core/hexdump.h"
#include "output/line_buffer.h"

namespace tav {

class FileDumpSource final : public LineSource {
 public:
  static constexpr std::uint32_t kBlockSize = 64 * 1024;
  static constexpr std::size_t kBlocks = 16;  // a 1 MiB cache

  // The rows of [start, start + count) of the file named fileName, cut at
  // its end; addresses in `addressDigits` digits (DumpAddressDigits).
  FileDumpSource(const std::string& fileName, FileOffset start, std::uint64_t count,
                 int addressDigits);

  std::size_t size() const override { return static_cast<std::size_t>(rows_); }
  // A row whose bytes cannot be read (the file shrank) shows its address only.
  std::size_t line(std::size_t i, LineChars& out) const override;
  std::size_t maxLength() const override {
    return static_cast<std::size_t>(addressDigits_) + 1 + 48 + 3 + 16;
  }

  bool valid() const { return handle_.valid(); }
  // Blocks read from the file so far (the cache's misses).
  std::uint64_t blocksRead() const { return blocksRead_; }

 private:
  struct Block {
    FileOffset at = ~FileOffset{0};
    std::uint32_t size = 0;
    std::uint64_t used = 0;
    std::vector<std::uint8_t> bytes;
  };
  // The byte at b (inside the span), from the cache; -1 where it cannot be read.
  int byteAt(FileOffset b) const;
  const Block& blockOf(FileOffset b) const;

  FileHandle handle_;
  FileOffset start_;
  std::uint64_t count_;
  std::uint64_t rows_;
  int addressDigits_;
  mutable ScratchBuffer scratch_{kBlockSize};
  mutable std::array<Block, kBlocks> blocks_;
  mutable std::uint64_t clock_ = 0;
  mutable std::uint64_t blocksRead_ = 0;
};

// The whole-span dump into a line buffer: the heading and rule of
// AppendDumpLines, then one FileDumpSource for the rows. The layout of the
// dump (DumpLayout) for the same span.
DumpLayout AppendFileDump(LineBuffer& lines, const std::string& fileName, FileOffset start,
                          std::uint64_t count);

}  // namespace tav
