/*
 * Turns a track's samples into fixed-column text lines on demand. SampleRows keeps up to
 * kBlocksKept blocks of kBlock consecutive samples, most recently used first. It fills a missing
 * block from one cursor, which it reuses when the block starts where the last one ended and
 * replaces otherwise. SampleLines asks SampleRows for each row by index and formats it with the
 * same column format as the heading. It reports the sample's bytes as the line's range. The cache
 * is mutable, so const reads change it.
 */
#include "core/sample_lines.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tav {

const Sample* SampleRows::at(std::uint64_t n) const {
  const Block* b = blockOf(n);
  return b ? &b->samples[n - b->first] : nullptr;
}

std::optional<FrameKind> SampleRows::kindAt(std::uint64_t n) const {
  const Block* b = blockOf(n);
  // The kinds vector is empty when no readable FrameKinds was given, so the answer is nothing
  // rather than a default kind.
  if (!b || b->kinds.empty()) return std::nullopt;
  return b->kinds[n - b->first];
}

const SampleRows::Block* SampleRows::blockOf(std::uint64_t n) const {
  if (n >= track_.count()) return nullptr;
  // Rounds down to the block's start: n = 1000 gives first = 3 * 256 = 768, and the sample sits at
  // 232 in that block.
  const std::uint64_t first = n / kBlock * kBlock;
  auto it = std::find_if(blocks_.begin(), blocks_.end(),
                         [&](const Block& b) { return b.first == first; });
  if (it != blocks_.end()) {
    // splice moves the found block to the front without copying, keeping the most-recent-first
    // order that pop_back relies on to evict the oldest.
    blocks_.splice(blocks_.begin(), blocks_, it);
  } else {
    // A reader going on continues the cursor; a jump places a new one.
    if (!cursor_ || cursorNext_ != first) {
      cursor_ = track_.From(first);
      cursorNext_ = first;
    }
    Block b;
    b.first = first;
    b.samples.reserve(kBlock);
    Sample s;
    while (b.samples.size() < kBlock && cursor_->Next(s)) b.samples.push_back(s);
    // Records where the cursor stopped, so after reading block 512 a request for block 768
    // continues the same cursor instead of placing a new one.
    cursorNext_ = first + b.samples.size();
    if (kinds_) {
      b.kinds.reserve(b.samples.size());
      for (const Sample& each : b.samples) b.kinds.push_back(kinds_->Kind(each).kind);
    }
    if (blocks_.size() >= kBlocksKept) blocks_.pop_back();
    blocks_.push_front(std::move(b));
  }
  const Block& b = blocks_.front();
  // If the cursor gave out before n's place (fewer samples than count() said), the block stays
  // cached but n gets nullptr; n >= b.first, so the subtraction cannot wrap.
  return n - b.first < b.samples.size() ? &b : nullptr;
}

namespace {

// The columns' widths; a value wider than its column pushes the rest on.
constexpr const char* kLineFormat = "%9s %12s %12s %16s %13s %9s %12s %11s %-10s %-5s %8s";

// Puts a comma before each group of three digits counted from the right: 1234567 gives commas
// before index 1 and 4, "1,234,567".
std::string Grouped(std::uint64_t v) {
  std::string digits = std::to_string(v), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string SampleLinesHeading() {
  char text[160];
  // The heading uses the same format as the lines, so its titles sit over their columns.
  std::snprintf(text, sizeof text, kLineFormat, "Sample", "DTS", "CTS", "PTS", "Time",
                "Duration", "Offset", "Size", "Frame", "sdtp", "Chunk");
  return text;
}

std::size_t SampleLines::line(std::size_t i, LineChars& out) const {
  const Sample* s = rows_.at(i);
  if (!s) return 0;
  char dts[24], cts[24], pts[24], duration[24], offset[24], sdtp[16], chunk[32];
  std::snprintf(dts, sizeof dts, "%lld", static_cast<long long>(s->dts));
  std::snprintf(cts, sizeof cts, "%lld", static_cast<long long>(s->cts));
  // A sample an edit list skips shows text in the PTS column, and its Time column falls back to
  // the decode time.
  if (s->presented)
    std::snprintf(pts, sizeof pts, "%lld", static_cast<long long>(s->pts));
  else
    std::snprintf(pts, sizeof pts, "outside the edit");
  std::snprintf(duration, sizeof duration, "%llu", static_cast<unsigned long long>(s->duration));
  std::snprintf(offset, sizeof offset, "0x%llX", static_cast<unsigned long long>(s->offset));
  // The sdtp column is empty unless the sample's dependencies were given.
  if (s->dependencies)
    std::snprintf(sdtp, sizeof sdtp, "%u/%u/%u", s->dependsOn, s->isDependedOn, s->hasRedundancy);
  else
    sdtp[0] = 0;
  // Samples of a movie fragment name their fragment instead of a chunk number.
  if (s->fragment >= 0)
    std::snprintf(chunk, sizeof chunk, "moof %lld", static_cast<long long>(s->fragment));
  else
    std::snprintf(chunk, sizeof chunk, "%llu", static_cast<unsigned long long>(s->chunk));
  const std::string time = FormatClock(track_.Seconds(s->presented ? s->pts : s->dts));
  // The frame kind where it is read, and "key" for a sync sample.
  std::string frame;
  if (const auto kind = rows_.kindAt(i); kind && *kind != FrameKind::kUnknown)
    frame = FrameKindName(*kind);
  if (s->key) frame += frame.empty() ? "key" : " key";
  char text[256];
  // snprintf returns the length it would have written, which can exceed what fits; the length is
  // clamped to out's size below.
  const int n = std::snprintf(text, sizeof text, kLineFormat, std::to_string(s->index).c_str(), dts,
                              cts, pts, time.c_str(), duration, offset, Grouped(s->size).c_str(),
                              frame.c_str(), sdtp, chunk);
  // Trailing blanks of empty columns are not part of the line.
  std::size_t length = n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), out.size());
  while (length > 0 && text[length - 1] == ' ') --length;
  std::memcpy(out.data(), text, length);
  return length;
}

std::size_t SampleLines::maxLength() const {
  // The heading's width is the width of a line whose values fit their columns, capped at kMaxLine.
  return std::min<std::size_t>(SampleLinesHeading().size(), kMaxLine);
}

ByteRange SampleLines::range(std::size_t i) const {
  const Sample* s = rows_.at(i);
  // A line past the last sample has an empty range.
  return s ? ByteRange{s->offset, s->size} : ByteRange{};
}

}  // namespace tav
