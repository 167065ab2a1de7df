#include "avi/chunk_lines.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "base/bytes.h"
#include "base/file_access.h"
#include "output/format.h"
#include "output/line_buffer.h"

namespace tav {
namespace {

// Entries read from the file at a time: a pane's worth of lines and more.
constexpr std::uint32_t kBlockEntries = 256;
// The widest entry read: 16 words.
constexpr std::uint32_t kWidestEntry = 64;
// AVIIF_KEYFRAME in an idx1 entry's flags; in a standard index entry's
// size word, bit 31 marks a frame that is no key frame.
constexpr std::uint32_t kIdx1KeyFrame = 0x10;
constexpr std::uint32_t kNotKey = 0x80000000u;

// "#1   : ", as the entry numbers of the other listings, for any count.
std::string Number(std::uint64_t n) {
  return Printf("#%-4llu: ", static_cast<unsigned long long>(n + 1));
}

// The stream of a chunk id's two digits; -1 when they are none.
int StreamOf(std::uint32_t id) {
  const std::uint32_t a = id >> 24, b = id >> 16 & 0xFF;
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return static_cast<int>((a - '0') * 10 + (b - '0'));
}

// The index entries of one or more index chunks, numbered on from one
// chunk to the next, read from the file when asked for: a block of entries
// kept, under a lock (a pane may read on another thread than the one that
// made the source).
class EntryReader {
 public:
  EntryReader(std::string path, std::vector<ListedIndex> indexes)
      : path_(std::move(path)), indexes_(std::move(indexes)) {
    starts_.push_back(0);
    for (const ListedIndex& x : indexes_) starts_.push_back(starts_.back() + x.entries);
  }
  std::uint64_t count() const { return starts_.back(); }
  const std::vector<ListedIndex>& indexes() const { return indexes_; }

  // Entry g of all (g < count()); false when the file no longer holds it.
  bool Get(std::uint64_t g, ListedChunk& out) const {
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), g);
    const auto x = static_cast<std::size_t>(it - starts_.begin() - 1);
    const ListedIndex& index = indexes_[x];
    const std::uint64_t k = g - starts_[x];
    std::lock_guard lock(mutex_);
    // A block per index chunk, as far as kBlocks go: a listing merged from
    // the chunks of two streams reads each chunk's blocks once.
    Block& b = blocks_[x % kBlocks];
    if (x != b.index || k < b.first || k - b.first >= b.count) {
      if (!opened_) {
        handle_ = OpenFileHandle(path_);
        opened_ = true;
      }
      if (!b.bytes) b.bytes = std::make_unique<ScratchBuffer>(kBlockEntries * kWidestEntry);
      b.index = x;
      b.first = k;
      const std::uint64_t n = std::min<std::uint64_t>(kBlockEntries, index.entries - k);
      const ByteView v = handle_.valid() ? ReadView(handle_, *b.bytes,
                                                    static_cast<std::uint32_t>(n * index.stride),
                                                    AddOffset(index.entriesAt, k * index.stride))
                                         : ByteView{};
      b.count = v.size() / index.stride;
    }
    if (k - b.first >= b.count) return false;
    const ByteView e(std::span(b.bytes->data() + (k - b.first) * index.stride, index.stride));
    Decode(index, k, e, out);
    return true;
  }

  // The id and size of the chunk header at `at`; false when the file holds
  // no whole header there.
  bool ReadHeader(FileOffset at, std::uint32_t& id, std::uint32_t& size) const {
    std::lock_guard lock(mutex_);
    if (!opened_) {
      handle_ = OpenFileHandle(path_);
      opened_ = true;
    }
    if (!handle_.valid()) return false;
    // The headers of the chunks that follow mostly lie in the same block.
    if (at < pageStart_ || at - pageStart_ + 8 > pageLength_) {
      if (!page_) page_ = std::make_unique<ScratchBuffer>(kHeaderPage);
      pageStart_ = at;
      pageLength_ = ReadView(handle_, *page_, kHeaderPage, at).size();
      if (pageLength_ < 8) return false;
    }
    const ByteView h(std::span(page_->data() + (at - pageStart_), 8));
    id = h.fourcc(0);
    size = h.u32le(4);
    return true;
  }

  static void Decode(const ListedIndex& index, std::uint64_t k, const ByteView& e,
                     ListedChunk& out) {
    out = {};
    out.entry = k;
    out.entryAt = AddOffset(index.entriesAt, k * index.stride);
    out.entryBytes = index.stride;
    out.indexId = index.indexId;
    if (index.standard) {
      // An entry names the chunk's data: its header is the 8 bytes before.
      out.id = index.chunkId;
      out.stored = e.u32le(0);
      out.word = e.u32le(4);
      out.size = out.word & ~kNotKey;
      out.key = (out.word & kNotKey) == 0;
      const FileOffset data = AddOffset(index.base, out.stored);
      out.header = data >= 8 ? data - 8 : 0;
      if (index.fields) out.field2 = e.u32le(8);
    } else {
      // An entry names the chunk's header.
      out.id = e.fourcc(0);
      out.word = e.u32le(4);
      out.stored = e.u32le(8);
      out.size = e.u32le(12);
      out.key = (out.word & kIdx1KeyFrame) != 0;
      out.header = AddOffset(index.base, out.stored);
    }
  }

 private:
  std::string path_;
  std::vector<ListedIndex> indexes_;
  std::vector<std::uint64_t> starts_;  // each index's first entry among all
  mutable std::mutex mutex_;
  mutable bool opened_ = false;
  mutable FileHandle handle_;
  struct Block {
    std::size_t index = ~std::size_t{0};
    std::uint64_t first = 0, count = 0;
    std::unique_ptr<ScratchBuffer> bytes;  // made on the first read
  };
  static constexpr std::size_t kBlocks = 4;
  mutable std::array<Block, kBlocks> blocks_;
  static constexpr std::uint32_t kHeaderPage = 16 * 1024;
  mutable std::unique_ptr<ScratchBuffer> page_;  // made on the first read
  mutable FileOffset pageStart_ = 0;
  mutable std::size_t pageLength_ = 0;
};

std::size_t CopyLine(const std::string& text, LineSource::LineChars& out) {
  const std::size_t n = std::min(text.size(), out.size());
  std::copy_n(text.data(), n, out.begin());
  return n;
}

// ---- A standard index chunk's entries ----

Shown IxLine(const ListedIndex& index, const ListedChunk& c, std::size_t field) {
  switch (field) {
    case 0:
      // The heading names the whole entry; its bytes are the lines below.
      return {"Entry " + Number(c.entry), FieldValue::Unsigned(c.entry + 1)};
    case 1: {
      const Shown stored = FormatHex32(c.stored);
      return {"   Offset    : " + stored + " (data at " +
                  FormatHexWide(AddOffset(index.base, c.stored)) + ")",
              stored.value};
    }
    case 2:
      return {"   Size      : " + FormatCount32(c.size), FieldValue::Unsigned(c.size)};
    case 3:
      return {std::string("   Key Frame : ") + (c.key ? "yes (bit 31 clear)" : "no (bit 31 set)"),
              FieldValue::Bool(c.key)};
    default: {
      const Shown stored = FormatHex32(c.field2);
      return {"   Field 2   : " + stored + " (data at " +
                  FormatHexWide(AddOffset(index.base, c.field2)) + ")",
              stored.value};
    }
  }
}

ByteRange IxRange(const ListedChunk& c, std::size_t field) {
  switch (field) {
    case 0:
      return {c.entryAt, c.entryBytes};
    case 1:
      return {c.entryAt, 4};
    case 2:
    case 3:
      return {AddOffset(c.entryAt, 4), 4};
    default:
      return {AddOffset(c.entryAt, 8), 4};
  }
}

class StandardIndexLines final : public LineSource {
 public:
  StandardIndexLines(const std::string& path, const ListedIndex& index)
      : reader_(path, {index}), index_(index), perEntry_(index.fields ? 5 : 4) {
    // The widest entry: the last number, the largest values.
    ListedChunk widest;
    widest.entry = index.entries - 1;
    widest.entryAt = AddOffset(index.entriesAt, widest.entry * index.stride);
    widest.stored = widest.field2 = 0xFFFFFFFFu;
    widest.size = 0x7FFFFFFFu;
    for (std::size_t f = 0; f < perEntry_; ++f)
      maxLength_ = std::max(maxLength_, std::min(IxLine(index_, widest, f).size(), kMaxLine));
  }
  std::size_t size() const override {
    return static_cast<std::size_t>(reader_.count()) * perEntry_;
  }
  std::size_t line(std::size_t i, LineChars& out) const override {
    ListedChunk c;
    if (!reader_.Get(i / perEntry_, c)) return CopyLine(Missing(i), out);
    return CopyLine(IxLine(index_, c, i % perEntry_), out);
  }
  std::size_t maxLength() const override { return maxLength_; }
  ByteRange range(std::size_t i) const override {
    ListedChunk c;
    c.entryAt = AddOffset(index_.entriesAt, std::uint64_t{i / perEntry_} * index_.stride);
    c.entryBytes = index_.stride;
    return IxRange(c, i % perEntry_);
  }
  TypedField field(std::size_t i, std::string_view text, std::size_t index) const override {
    ListedChunk c;
    if (!reader_.Get(i / perEntry_, c)) return FieldOfLineText(text, index);
    return FieldOfListedLine(text, index, IxLine(index_, c, i % perEntry_).value);
  }

 private:
  // A line whose entry the file no longer holds (it shrank).
  std::string Missing(std::size_t i) const {
    return i % perEntry_ == 0 ? "Entry " + Number(i / perEntry_) + std::string(kMissingText)
                              : std::string();
  }
  static constexpr std::string_view kMissingText = "(missing)";

  EntryReader reader_;
  ListedIndex index_;
  std::size_t perEntry_;
  std::size_t maxLength_ = 0;
};

// ---- A movi list's chunks ----

// "Chunk #12  : 00dc at 0X00012A4C, 4,120 bytes, stream 0, key, idx1 entry 23":
// the id and size the chunk's header holds (what the entry says, where
// the file holds no header there), then what the index says of it.
Shown ChunkLine(const ListedChunk& c, std::uint64_t number) {
  const std::uint32_t id = c.headerRead ? c.headerId : c.id;
  const std::uint32_t size = c.headerRead ? c.headerSize : c.size;
  std::string text = "Chunk " + Number(number) + FormatFourCC(id) + " at " +
                     FormatHexWide(c.header) + ", " + FormatGrouped(size) + " bytes";
  const int stream = StreamOf(id);
  if (stream >= 0) text += ", stream " + std::to_string(stream);
  if (c.indexId != 0) {
    text += c.key ? ", key" : ", not key";
    text += ", " + FormatFourCC(c.indexId) + " entry " + FormatGrouped(c.entry + 1);
    if (!c.headerRead)
      text += " (no chunk header there)";
    else if (c.headerId != c.id || c.headerSize != c.size)
      text += " (" + FormatFourCC(c.id) + ", " + FormatGrouped(c.size) + " bytes)";
  } else {
    // Only MPEG-4 video chunks say whether they are key frames (their VOP).
    text += c.key ? ", scanned" : ", not key, scanned";
  }
  return {std::move(text), FieldValue::Unsigned(c.header)};
}

// The chunk header the line's id and size come from ("LIST rec ": its
// list type too), where it lies in the movi list [first, end).
ByteRange ChunkRange(const ListedChunk& c, FileOffset first, FileOffset end) {
  if (!c.headerRead) return {};
  const std::uint32_t bytes = c.headerId == FourCC("rec ") ? 12 : 8;
  if (c.header < first || c.header > end || end - c.header < bytes) return {};
  return {c.header, bytes};
}

std::size_t WidestChunkLine(std::uint64_t count, bool indexed) {
  ListedChunk widest;
  widest.entry = count - 1;
  widest.id = FourCC("00dc");
  widest.indexId = indexed ? FourCC("ix00") : 0;
  widest.header = 0xFFFFFFFFFFFull;  // past any file: the widest hex
  widest.size = 0xFFFFFFFFu;
  widest.headerRead = true;
  widest.headerId = FourCC("01dc");
  widest.headerSize = 0xFFFFFFFEu;
  return std::min(ChunkLine(widest, count - 1).size(), LineSource::kMaxLine);
}

class MoviChunkLines final : public LineSource {
 public:
  MoviChunkLines(const std::string& path, std::vector<ListedIndex> indexes, FileSpan movi)
      : reader_(path, std::move(indexes)),
        movi_(movi),
        maxLength_(WidestChunkLine(reader_.count(), true)) {
    // The standard index chunks list one stream each: their entries are
    // put in file order (idx1 lists the chunks in file order already).
    merged_ = reader_.indexes().size() > 1 && reader_.indexes().front().standard &&
              reader_.count() <= kMaxMerged;
  }
  std::size_t size() const override { return static_cast<std::size_t>(reader_.count()); }
  std::size_t line(std::size_t i, LineChars& out) const override {
    ListedChunk c;
    if (!Get(i, c)) return CopyLine("Chunk " + Number(i) + "(missing)", out);
    return CopyLine(ChunkLine(c, i), out);
  }
  std::size_t maxLength() const override { return maxLength_; }
  ByteRange range(std::size_t i) const override {
    ListedChunk c;
    return Get(i, c) ? ChunkRange(c, movi_.offset, movi_.end()) : ByteRange{};
  }
  TypedField field(std::size_t i, std::string_view text, std::size_t index) const override {
    ListedChunk c;
    if (!Get(i, c)) return FieldOfLineText(text, index);
    return FieldOfListedLine(text, index, ChunkLine(c, i).value);
  }

 private:
  // The entry, and the header it names.
  bool Get(std::size_t i, ListedChunk& c) const {
    if (merged_) {
      std::call_once(orderMade_, [this] { MakeOrder(); });
      if (i >= order_.size()) return false;
    }
    if (!reader_.Get(merged_ ? order_[i] : i, c)) return false;
    c.headerRead = reader_.ReadHeader(c.header, c.headerId, c.headerSize);
    // A "LIST rec " entry names the list: shown by its type.
    if (c.headerRead && c.headerId == FourCC("LIST") && c.id == FourCC("rec "))
      c.headerId = FourCC("rec ");
    return true;
  }
  // The entries by the offset of the chunk they name (ties in index
  // order), made when a line is first read: one pass over the entries, 4
  // bytes an entry kept (12 while it is made).
  void MakeOrder() const {
    std::vector<std::pair<FileOffset, std::uint32_t>> byOffset;
    ListedChunk c;
    for (std::uint64_t g = 0; g < reader_.count(); ++g)
      byOffset.emplace_back(reader_.Get(g, c) ? c.header : ~FileOffset{0},
                            static_cast<std::uint32_t>(g));
    std::stable_sort(byOffset.begin(), byOffset.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    order_.reserve(byOffset.size());
    for (const auto& [offset, g] : byOffset) order_.push_back(g);
  }
  // Merged listings hold at most this many entries (64 MiB of order).
  static constexpr std::uint64_t kMaxMerged = std::uint64_t{1} << 24;

  EntryReader reader_;
  FileSpan movi_;  // the list's bytes after its type
  std::size_t maxLength_;
  bool merged_ = false;
  mutable std::once_flag orderMade_;
  mutable std::vector<std::uint32_t> order_;
};

class ScannedChunkLines final : public LineSource {
 public:
  ScannedChunkLines(std::shared_ptr<const MoviScan> scan, std::size_t first, std::size_t count)
      : scan_(std::move(scan)), first_(first), count_(count),
        maxLength_(WidestChunkLine(count, false)) {}
  std::size_t size() const override { return count_; }
  std::size_t line(std::size_t i, LineChars& out) const override {
    return CopyLine(ChunkLine(At(i), i), out);
  }
  std::size_t maxLength() const override { return maxLength_; }
  ByteRange range(std::size_t i) const override {
    const ListedChunk c = At(i);
    return ChunkRange(c, c.header, AddOffset(c.header, 12));
  }
  TypedField field(std::size_t i, std::string_view text, std::size_t index) const override {
    return FieldOfListedLine(text, index, FieldValue::Unsigned(At(i).header));
  }

 private:
  ListedChunk At(std::size_t i) const {
    const ScannedChunk& s = scan_->chunks[first_ + i];
    ListedChunk c;
    c.entry = i;
    c.entryAt = c.header = s.offset;
    c.entryBytes = 8;
    c.id = c.headerId = s.id;
    c.size = c.headerSize = s.size;
    c.headerRead = true;
    c.key = (s.flags & kScannedNotKey) == 0;
    return c;
  }
  std::shared_ptr<const MoviScan> scan_;
  std::size_t first_, count_;
  std::size_t maxLength_;
};

}  // namespace

void AppendStandardIndexLines(LineBuffer& lines, const std::string& path,
                              const ListedIndex& index) {
  if (index.entries == 0 || index.stride == 0 || index.stride > kWidestEntry) return;
  lines.appendSource(std::make_shared<StandardIndexLines>(path, index));
}

void AppendMoviChunkLines(LineBuffer& lines, const std::string& path,
                          std::vector<ListedIndex> indexes, FileSpan movi) {
  std::erase_if(indexes, [](const ListedIndex& x) {
    return x.entries == 0 || x.stride == 0 || x.stride > kWidestEntry;
  });
  if (indexes.empty()) return;
  lines.appendSource(std::make_shared<MoviChunkLines>(path, std::move(indexes), movi));
}

void AppendScannedChunkLines(LineBuffer& lines, std::shared_ptr<const MoviScan> scan,
                             std::size_t first, std::size_t count) {
  if (!scan || count == 0 || first > scan->chunks.size() || count > scan->chunks.size() - first)
    return;
  lines.appendSource(std::make_shared<ScannedChunkLines>(std::move(scan), first, count));
}

}  // namespace tav
