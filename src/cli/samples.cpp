/*
 * Writes every sample of the file's tracks, or of the one whose ID is asked for, as one JSON
 * object per line. WriteSamples opens the file without a window, walks each matching track with a
 * cursor from its first sample, and has WriteSample fill one reused Line per sample, adding the
 * frame type for video tracks. The lines gather in a block that goes to the stream each time it
 * reaches 64 KiB.
 */
#include "cli/samples.h"

#include <charconv>
#include <string>

#include "core/document.h"
#include "core/frame_kinds.h"
#include "core/headless.h"
#include "core/samples.h"

namespace tav {
namespace {

// A line of JSON written by hand: the samples of a long track are millions
// of lines of a fixed shape.
class Line {
 public:
  // The first key of a line opens the object and every later one is preceded by a comma, so Start
  // must come before each line's first key. Keys are written without escaping.
  void Key(const char* k) {
    text_ += first_ ? "{\"" : ",\"";
    first_ = false;
    text_ += k;
    text_ += "\":";
  }
  void Int(const char* k, std::int64_t v) {
    Key(k);
    Number(v);
  }
  void UInt(const char* k, std::uint64_t v) {
    Key(k);
    Number(v);
  }
  void Real(const char* k, double v) {
    Key(k);
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    text_.append(buf, r.ptr);
  }
  void Bool(const char* k, bool v) {
    Key(k);
    text_ += v ? "true" : "false";
  }
  void Null(const char* k) {
    Key(k);
    text_ += "null";
  }
  template <typename T>
  void Number(T v) {
    // 24 characters hold any 64-bit integer: at most 20 digits and a sign.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    text_.append(buf, r.ptr);
  }
  std::string& Text() { return text_; }
  void Start() {
    text_.clear();
    first_ = true;
  }

 private:
  std::string text_;
  bool first_ = true;
};

// kinds: a video track's frame reader, else null.
void WriteSample(const TrackSamples& track, const Sample& s, FrameKinds* kinds, Line& line) {
  line.Start();
  line.UInt("track", track.trackId);
  line.UInt("index", s.index);
  line.Int("dts", s.dts);
  line.Int("cts", s.cts);
  if (s.presented)
    line.Int("pts", s.pts);
  else
    line.Null("pts");
  line.UInt("duration", s.duration);
  // A sample that is not presented has no pts, so its time comes from its dts.
  line.Real("time", track.Seconds(s.presented ? s.pts : s.dts));
  line.UInt("offset", s.offset);
  line.UInt("size", s.size);
  line.Bool("key", s.key);
  // Without dependency flags these three keys are left out of the line, not written as null.
  if (s.dependencies) {
    line.UInt("dependsOn", s.dependsOn);
    line.UInt("isDependedOn", s.isDependedOn);
    line.UInt("hasRedundancy", s.hasRedundancy);
  }
  line.UInt("chunk", s.chunk);
  if (s.fragment >= 0)
    line.Int("fragment", s.fragment);
  else
    line.Null("fragment");
  // Past this point values are arrays and strings, appended to the text directly after their keys.
  std::string& t = line.Text();
  if (kinds) {
    const FrameFacts f = kinds->Kind(s);
    line.Key("frameType");
    t += '"';
    t += FrameKindName(f.kind);
    t += '"';
    if (kinds->codec() == VideoCodec::kH264 || kinds->codec() == VideoCodec::kHevc) {
      line.Key("nalTypes");
      t += '[';
      for (std::uint8_t k = 0; k < f.nalCount; ++k) {
        if (k) t += ',';
        line.Number(f.nalTypes[k]);
      }
      t += ']';
    }
  }
  line.Key("source");
  t += '[';
  for (std::uint8_t k = 0; k < s.sourceCount; ++k) {
    t += k ? ",[" : "[";
    line.Number(s.sources[k].offset);
    t += ',';
    line.Number(s.sources[k].size);
    t += ']';
  }
  t += "]}\n";
}

}  // namespace

int WriteSamples(const std::string& path, std::optional<std::uint32_t> trackId, std::ostream& out,
                 std::ostream& err) {
  HeadlessToolkit ui;
  Document doc(ui);
  const OpenOutcome opened = OpenFile(doc, path);
  if (!opened.opened) {
    err << "tavrelin-inspect: " << path << ": " << opened.reason << '\n';
    return 1;
  }
  const auto tracks = SampleTracks(doc);
  bool found = !trackId;
  Line line;
  std::string block;
  for (std::size_t k = 0; k < tracks.size(); ++k) {
    const auto& track = tracks[k];
    if (trackId && track->trackId != *trackId) continue;
    found = true;
    std::unique_ptr<FrameKinds> kinds;
    if (track->kind == TrackKind::kVideo) kinds = std::make_unique<FrameKinds>(doc, k);
    auto cursor = track->From(0);
    Sample s;
    while (cursor->Next(s)) {
      WriteSample(*track, s, kinds.get(), line);
      block += line.Text();
      // The block goes out once it reaches 65536 bytes, so at most one block plus one line is held
      // at a time.
      if (block.size() >= 1 << 16) {
        out << block;
        block.clear();
      }
    }
  }
  out << block;
  out.flush();
  // A track with the asked-for ID still counts as found when it has no samples. Without an ID,
  // found starts true, so status 2 occurs only when an ID matches no track.
  if (!found) {
    err << "tavrelin-inspect: " << path << ": no track has the ID " << *trackId << '\n';
    return 2;
  }
  return 0;
}

}  // namespace tav
