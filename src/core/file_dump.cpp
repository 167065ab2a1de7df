/*
 * Serves a hex dump of a file span as a lazy line source. The constructor clips the span to the
 * file's size and counts its 16-byte rows. line() builds a row only when asked, through byteAt,
 * which reads through blockOf, a least-recently-used cache of 64 KiB blocks aligned to the block
 * size. AppendFileDump writes the heading and rule, then hands the source to the line buffer.
 */
#include "core/file_dump.h"

#include <algorithm>
#include <memory>

namespace tav {

FileDumpSource::FileDumpSource(const std::string& fileName, FileOffset start, std::uint64_t count,
                               int addressDigits)
    : handle_(OpenFileHandle(fileName)), start_(start), addressDigits_(addressDigits) {
  const std::uint64_t fileSize = handle_.valid() ? QueryFileSize(handle_) : 0;
  count_ = start >= fileSize ? 0 : std::min(count, fileSize - start);
  // Rows of 16 from the row of the first byte to the row of the last.
  const FileOffset firstRow = start & ~FileOffset{0xF};
  // For example, start 0x13 and count 0x20 end at 0x32; the rows at 0x10, 0x20 and 0x30 give 3.
  rows_ = count_ == 0 ? 0 : ((start + count_ - 1) & ~FileOffset{0xF}) / 16 - firstRow / 16 + 1;
}

const FileDumpSource::Block& FileDumpSource::blockOf(FileOffset b) const {
  // Blocks start at multiples of kBlockSize. An unused slot has at all ones and used 0, so unused
  // slots are filled before any cached block is replaced.
  const FileOffset at = b - b % kBlockSize;
  Block* oldest = &blocks_[0];
  for (Block& block : blocks_) {
    if (block.at == at) {
      block.used = ++clock_;
      return block;
    }
    if (block.used < oldest->used) oldest = &block;
  }
  // The least recently used block is read again for this one.
  const ByteView view = ReadView(handle_, scratch_, kBlockSize, at);
  oldest->at = at;
  oldest->size = static_cast<std::uint32_t>(view.size());
  oldest->bytes.assign(view.bytes().begin(), view.bytes().end());
  oldest->used = ++clock_;
  ++blocksRead_;
  return *oldest;
}

int FileDumpSource::byteAt(FileOffset b) const {
  const Block& block = blockOf(b);
  const FileOffset k = b - block.at;
  // A short read near the file's end leaves size below kBlockSize, and bytes past it give -1.
  return k < block.size ? block.bytes[static_cast<std::size_t>(k)] : -1;
}

std::size_t FileDumpSource::line(std::size_t i, LineChars& out) const {
  const FileOffset rowAddress = (start_ & ~FileOffset{0xF}) + 16 * static_cast<FileOffset>(i);
  const FileOffset from = std::max(rowAddress, start_);
  // The first row starts at start_ and the last ends at the span's end. With start 0x13, row 0
  // covers 0x13 to 0x1F: 13 bytes, with a lead of 3.
  const FileOffset to = std::min(rowAddress + 16, start_ + count_);
  std::array<std::uint8_t, 16> row{};
  int k = 0;
  for (FileOffset b = from; b < to; ++b, ++k) {
    const int v = byteAt(b);
    if (v < 0) break;  // not read: the row stops here
    row[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v);
  }
  const std::string text =
      FormatDumpLine(row, rowAddress, 0, k, static_cast<int>(from - rowAddress), addressDigits_);
  const std::size_t n = std::min(text.size(), out.size());
  std::copy_n(text.begin(), n, out.begin());
  return n;
}

DumpLayout AppendFileDump(LineBuffer& lines, const std::string& fileName, FileOffset start,
                          std::uint64_t count) {
  auto source = std::make_shared<FileDumpSource>(
      fileName, start, count, DumpAddressDigits(start, count));
  const int digits = DumpAddressDigits(start, count);
  const std::size_t pad = static_cast<std::size_t>(digits - 8);
  lines.append(std::string(pad, ' ') + std::string(kDumpHeaderLine));
  lines.append(std::string(pad, '-') + std::string(kDumpRuleLine));
  if (source->size() == 0) return {start, 0, digits};
  const std::uint64_t rows = source->size();
  lines.appendSource(std::move(source));
  const FileOffset firstRow = start & ~FileOffset{0xF};
  // The bytes the rows hold of the span.
  const std::uint64_t held = std::min<std::uint64_t>(count, firstRow + 16 * rows - start);
  return {start, held, digits};
}

}  // namespace tav
