#include "core/gop.h"

#include <algorithm>
#include <deque>
#include <map>

#include "core/frame_kinds.h"

namespace tav {
namespace {

// The first group's kinds are kept for its pattern up to this many.
constexpr std::size_t kPatternFrames = 4096;

// A sample starts a group where its headers make it a random access point,
// or where the container marks it a sync sample and its kind is intra or
// unknown (an open GOP's I picture without a recovery point message).
bool StartsGroup(const FrameFacts& f, const Sample& s) {
  return f.randomAccess ||
         (s.key && (f.kind == FrameKind::kUnknown || FrameKindLetter(f.kind) == 'I'));
}

// frames: the first group's (composition time, letter) in decode order.
// Without composition offsets (AVI) the pictures are put in presentation
// order as MPEG-4 Visual and H.263 decoders do: an I or P picture shows
// after the B pictures that follow it in decode order.
std::string Pattern(std::vector<std::pair<std::int64_t, char>> frames, bool decodeOrderOnly) {
  std::erase_if(frames, [](const auto& f) { return f.second == '?'; });
  if (frames.empty()) return {};
  const char first = frames.front().second;
  if (decodeOrderOnly) {
    std::int64_t at = 0, anchorAt = -1;
    for (auto& f : frames) {
      if (f.second == 'B') {
        f.first = 2 * at++;
      } else {
        if (anchorAt >= 0) frames[static_cast<std::size_t>(anchorAt)].first = 2 * at++;
        anchorAt = &f - frames.data();
      }
    }
    if (anchorAt >= 0) frames[static_cast<std::size_t>(anchorAt)].first = 2 * at++;
  }
  std::stable_sort(frames.begin(), frames.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::map<std::string, std::pair<std::size_t, std::size_t>> runs;  // count, first met
  std::string run;
  bool startSeen = false;
  for (const auto& [cts, letter] : frames) {
    run += letter;
    if (letter == 'B') continue;
    // The run that ends at the group's first picture is no repeat.
    if (!startSeen && letter == first) {
      startSeen = true;
    } else {
      auto& r = runs[run];
      if (r.first++ == 0) r.second = runs.size();
    }
    run.clear();
  }
  std::string best;
  std::pair<std::size_t, std::size_t> bestCount{0, 0};
  for (const auto& [text, count] : runs)
    if (count.first > bestCount.first ||
        (count.first == bestCount.first && count.second < bestCount.second))
      best = text, bestCount = count;
  return std::string(1, first) + best;
}

}  // namespace

std::optional<GopSpan> GopTable::Holding(std::uint64_t n) const {
  auto it = std::upper_bound(gops.begin(), gops.end(), n,
                             [](std::uint64_t v, const GopSpan& g) { return v < g.first; });
  if (it == gops.begin()) return std::nullopt;
  --it;
  if (n > it->last) return std::nullopt;
  return *it;
}

GopTable MeasureGops(const TrackSamples& track, FrameKinds& kinds) {
  GopTable t;
  GopStats& st = t.stats;
  auto cursor = track.From(0);
  Sample s;
  GopSpan g;
  bool open = false;        // a group is being gathered
  bool startClean = false;  // its first picture is a clean random access point
  std::int64_t startCts = 0;
  bool leadingSkipped = false;
  std::uint64_t bytes = 0, count = 0;
  std::int64_t firstDts = 0, endDts = 0;
  std::uint64_t firstDuration = 0;
  bool durationsDiffer = false;
  std::uint64_t previousDuration = 0;
  std::vector<std::pair<std::int64_t, char>> firstFrames;
  bool compositionOffsets = false;  // some sample shows at another time than it decodes
  std::uint64_t anchors = 0;        // I and P pictures of the group after its first
  std::deque<std::pair<double, std::uint64_t>> window;
  std::uint64_t windowBytes = 0, peakBytes = 0;
  const VideoCodec codec = kinds.codec();
  // MPEG-4 Visual and H.263 mark no IDR: an I picture is clean unless a
  // picture after it shows before it.
  const bool intraIsClean = codec == VideoCodec::kMpeg4 || codec == VideoCodec::kH263;

  const auto close = [&] {
    if (!open) return;
    g.closed = startClean && !leadingSkipped;
    t.gops.push_back(g);
  };
  while (cursor->Next(s)) {
    const FrameFacts f = kinds.Kind(s);
    ++st.frames[static_cast<std::size_t>(f.kind)];
    if (count == 0) {
      firstDts = s.dts;
      firstDuration = s.duration;
    } else if (previousDuration != firstDuration) {
      // The sample before is not the last: its duration counts.
      durationsDiffer = true;
    }
    previousDuration = s.duration;
    ++count;
    bytes += s.size;
    endDts = std::max(
        endDts, s.dts + static_cast<std::int64_t>(std::min<std::uint64_t>(s.duration, 1ull << 40)));
    if (!open || StartsGroup(f, s)) {
      close();
      open = true;
      g = {};
      g.first = g.last = s.index;
      g.start = s.dts;
      g.firstByte = s.offset;
      g.endByte = AddOffset(s.offset, s.size);
      startClean = f.clean || (intraIsClean && FrameKindLetter(f.kind) == 'I');
      startCts = s.cts;
      leadingSkipped = false;
      anchors = 0;
    } else {
      g.last = s.index;
      g.firstByte = std::min(g.firstByte, s.offset);
      g.endByte = std::max(g.endByte, AddOffset(s.offset, s.size));
      if (f.skippedLeading || (s.cts < startCts && !f.decodableLeading)) leadingSkipped = true;
      // Without composition offsets, a B picture of these codecs between
      // the first picture and the next I or P shows before the first and
      // refers to the group before.
      if (intraIsClean && s.cts == s.dts && f.kind == FrameKind::kB && anchors == 0)
        leadingSkipped = true;
      if (f.kind != FrameKind::kB && f.kind != FrameKind::kUnknown) ++anchors;
    }
    if (s.cts != s.dts) compositionOffsets = true;
    g.end = s.dts + static_cast<std::int64_t>(std::min<std::uint64_t>(s.duration, 1ull << 40));
    if (t.gops.empty() && firstFrames.size() < kPatternFrames)
      firstFrames.emplace_back(s.cts, f.coded ? FrameKindLetter(f.kind) : '?');
    // The bytes of the samples that decode within one second.
    const double at = track.Seconds(s.dts);
    window.emplace_back(at, s.size);
    windowBytes += s.size;
    while (!window.empty() && window.front().first <= at - 1.0) {
      windowBytes -= window.front().second;
      window.pop_front();
    }
    peakBytes = std::max(peakBytes, windowBytes);
  }
  close();
  if (count == 0) return t;
  st.gops = t.gops.size();
  st.minLength = ~std::uint64_t{0};
  st.closed = true;
  for (const GopSpan& span : t.gops) {
    const std::uint64_t length = span.last - span.first + 1;
    st.minLength = std::min(st.minLength, length);
    st.maxLength = std::max(st.maxLength, length);
    st.closed = st.closed && span.closed;
  }
  st.meanLength = double(count) / double(st.gops);
  const double seconds = track.Seconds(endDts - firstDts);
  if (seconds > 0) {
    st.keyInterval = seconds / double(st.gops);
    st.bitrateMean = double(bytes) * 8 / seconds;
    st.bitratePeak = double(peakBytes) * 8 / std::min(1.0, seconds);
    st.frameRate = double(count) / seconds;
  }
  st.variableFrameRate = durationsDiffer;
  st.pattern = Pattern(std::move(firstFrames), !compositionOffsets);
  return t;
}

}  // namespace tav
