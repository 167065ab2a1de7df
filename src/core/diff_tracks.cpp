// The tracks of two files matched by ID and kind, their facts and samples
// compared (the samples on worker threads), and the summary line.
#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "core/diff.h"
#include "output/format.h"

namespace tav {

// ---- Tracks ----

const char* TrackStateName(TrackState state) {
  switch (state) {
    case TrackState::kSame:
      return "same";
    case TrackState::kChanged:
      return "changed";
    case TrackState::kOnlyA:
      return "onlyA";
    case TrackState::kOnlyB:
      return "onlyB";
  }
  return "same";
}

namespace {

bool SameValue(const FieldValue& x, const FieldValue& y) {
  if (x.kind != y.kind) return false;
  switch (x.kind) {
    case FieldValue::Kind::kUnsigned:
    case FieldValue::Kind::kBool:
      return x.u == y.u;
    case FieldValue::Kind::kSigned:
      return x.s == y.s;
    case FieldValue::Kind::kReal:
      return x.real == y.real;
    case FieldValue::Kind::kText:
    case FieldValue::Kind::kBytes:
      return x.text == y.text;
    case FieldValue::Kind::kNone:
      return true;
  }
  return true;
}

// The facts of a track's record, as the JSON's tracks give them.
std::vector<std::pair<const char*, FieldValue>> FactsOf(const TrackInfo& t) {
  using V = FieldValue;
  return {{"codec", V::Text(t.codec)},
          {"codecName", V::Text(t.codecName)},
          {"profile", V::Text(t.profile)},
          {"level", V::Text(t.level)},
          {"width", V::Unsigned(t.width)},
          {"height", V::Unsigned(t.height)},
          {"sampleRate", V::Unsigned(t.sampleRate)},
          {"channels", V::Unsigned(t.channels)},
          {"samples", V::Unsigned(t.samples)},
          {"syncSamples", V::Unsigned(t.syncSamples)},
          {"bytes", V::Unsigned(t.bytes)},
          {"duration", V::Real(t.duration)},
          {"fragmented", V::Bool(t.fragmented)}};
}

// A file's bytes read for the samples' comparison, a block at a time.
class SampleBytes {
 public:
  static constexpr std::uint32_t kBlock = 1 << 20;
  explicit SampleBytes(const std::string& path)
      : handle_(OpenFileHandle(path)), scratch_(kBlock), size_(QueryFileSize(handle_)) {}
  ~SampleBytes() { CloseFileHandle(handle_); }
  SampleBytes(const SampleBytes&) = delete;
  SampleBytes& operator=(const SampleBytes&) = delete;
  std::uint64_t size() const { return size_; }
  ByteView Read(FileOffset at, std::uint64_t count) {
    if (!handle_.valid()) return {};
    return ReadView(handle_, scratch_,
                    static_cast<std::uint32_t>(std::min<std::uint64_t>(count, kBlock)), at);
  }

 private:
  FileHandle handle_;
  ScratchBuffer scratch_;
  std::uint64_t size_;
};

// Whether two samples of one size hold the same bytes, compared a block at
// a time; a read that ends early (a size past the end of the file) ends
// the comparison there, each side's bytes as far as the file has them.
bool SameBytes(SampleBytes& ra, const Sample& sa, SampleBytes& rb, const Sample& sb) {
  for (std::uint64_t done = 0; done < sa.size;) {
    const ByteView x = ra.Read(AddOffset(sa.offset, done), sa.size - done);
    const ByteView y = rb.Read(AddOffset(sb.offset, done), sb.size - done);
    if (x.size() != y.size()) return false;
    if (x.empty()) return true;
    if (!std::equal(x.bytes().begin(), x.bytes().end(), y.bytes().begin())) return false;
    done += x.size();
  }
  return true;
}

// The values of two samples that differ.
void DifferingValues(const Sample& x, const Sample& y, const DiffOptions& options,
                     std::vector<std::string>& out) {
  if (x.size != y.size) out.emplace_back("size");
  if (x.dts != y.dts) out.emplace_back("dts");
  if (x.cts != y.cts) out.emplace_back("cts");
  if (x.duration != y.duration) out.emplace_back("duration");
  if (x.key != y.key) out.emplace_back("key");
  if (options.offsets && x.offset != y.offset) out.emplace_back("offset");
}

void CompareSamples(const TrackSamples& ta, const TrackSamples& tb, const DiffOptions& options,
                    SampleBytes* ra, SampleBytes* rb, TrackDiff& d) {
  auto ca = ta.From(0);
  auto cb = tb.From(0);
  Sample sa, sb;
  std::vector<std::string> values;
  std::uint64_t bytesRead = 0;
  for (std::uint64_t i = 0;; ++i) {
    const bool hasA = ca->Next(sa);
    const bool hasB = cb->Next(sb);
    if (!hasA && !hasB) break;
    if (hasA) ++d.samplesA;
    if (hasB) ++d.samplesB;
    values.clear();
    if (hasA && hasB) {
      DifferingValues(sa, sb, options, values);
      if (values.empty() && ra && rb && sa.size > 0 && !d.bytesStoppedAt) {
        // Samples that overlap could read the files again and again: a
        // track reads each file's bytes twice over at most.
        const std::uint64_t budget = 2 * std::max(ra->size(), rb->size()) + (64u << 20);
        const auto inFile = [](const Sample& x, std::uint64_t fileSize) {
          return x.offset >= fileSize ? 0 : std::min(x.size, fileSize - x.offset);
        };
        const std::uint64_t cost = std::max(inFile(sa, ra->size()), inFile(sb, rb->size()));
        if (bytesRead + cost > budget)
          d.bytesStoppedAt = i;
        else if (bytesRead += cost; !SameBytes(*ra, sa, *rb, sb))
          values.emplace_back("bytes");
      }
      if (values.empty()) continue;
    }
    ++d.samplesDiffering;
    if (!d.firstDifference) {
      d.firstDifference = i;
      if (hasA) d.firstA = sa;
      if (hasB) d.firstB = sb;
      d.firstValues = values;
    }
  }
}

}  // namespace

namespace {

// The tracks of both files matched, their facts compared; the samples of
// each pair are left to StepPairs.
struct TrackPairs {
  std::vector<TrackDiff> out;
  std::vector<std::unique_ptr<TrackSamples>> samplesA, samplesB;
  struct Pair {
    std::size_t diff;  // into out
    const TrackSamples* a;
    const TrackSamples* b;
  };
  std::vector<Pair> pairs;
};

TrackPairs MatchTracks(ComparedFile& a, ComparedFile& b) {
  TrackPairs t;
  const std::vector<TrackInfo> infoA = ListTracks(a.doc), infoB = ListTracks(b.doc);
  t.samplesA = SampleTracks(a.doc);
  t.samplesB = SampleTracks(b.doc);
  std::vector<char> pairedB(infoB.size(), 0);
  const auto samplesOf = [](const auto& tracks, std::size_t i) -> const TrackSamples* {
    return i < tracks.size() ? tracks[i].get() : nullptr;
  };
  for (std::size_t i = 0; i < infoA.size(); ++i) {
    TrackDiff d;
    d.id = infoA[i].id;
    d.kind = infoA[i].kind;
    std::size_t j = 0;
    while (j < infoB.size() && (pairedB[j] || infoB[j].id != d.id || infoB[j].kind != d.kind)) ++j;
    if (j == infoB.size()) {
      d.state = TrackState::kOnlyA;
      d.samplesA = infoA[i].samples;
      t.out.push_back(std::move(d));
      continue;
    }
    pairedB[j] = 1;
    const auto factsA = FactsOf(infoA[i]), factsB = FactsOf(infoB[j]);
    for (std::size_t f = 0; f < factsA.size(); ++f)
      if (!SameValue(factsA[f].second, factsB[f].second))
        d.facts.push_back({factsA[f].first, factsA[f].second, factsB[f].second});
    const TrackSamples* sa = samplesOf(t.samplesA, i);
    const TrackSamples* sb = samplesOf(t.samplesB, j);
    if (sa && sb) t.pairs.push_back({t.out.size(), sa, sb});
    t.out.push_back(std::move(d));
  }
  for (std::size_t j = 0; j < infoB.size(); ++j) {
    if (pairedB[j]) continue;
    TrackDiff d;
    d.id = infoB[j].id;
    d.kind = infoB[j].kind;
    d.state = TrackState::kOnlyB;
    d.samplesB = infoB[j].samples;
    t.out.push_back(std::move(d));
  }
  return t;
}

// Steps through the samples of every pair, a pair at a time taken by each
// of `workers` threads (each with its own readers of the files' bytes).
// The cursors read the records of the load only: the trees' comparison may
// show nodes meanwhile.
void StepPairs(TrackPairs& t, const std::string& pathA, const std::string& pathB,
               const DiffOptions& options, unsigned workers) {
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    std::unique_ptr<SampleBytes> bytesA, bytesB;
    if (options.bytes) {
      bytesA = std::make_unique<SampleBytes>(pathA);
      bytesB = std::make_unique<SampleBytes>(pathB);
    }
    for (std::size_t k = next++; k < t.pairs.size(); k = next++) {
      const TrackPairs::Pair& p = t.pairs[k];
      CompareSamples(*p.a, *p.b, options, bytesA.get(), bytesB.get(), t.out[p.diff]);
    }
  };
  workers = std::max(1u, std::min<unsigned>(workers, static_cast<unsigned>(t.pairs.size())));
  std::vector<std::future<void>> running;
  for (unsigned w = 1; w < workers; ++w) running.push_back(std::async(std::launch::async, work));
  work();
  for (auto& r : running) r.get();
}

void SettleStates(TrackPairs& t) {
  for (const TrackPairs::Pair& p : t.pairs) {
    TrackDiff& d = t.out[p.diff];
    d.state = d.facts.empty() && d.samplesDiffering == 0 ? TrackState::kSame : TrackState::kChanged;
  }
  for (TrackDiff& d : t.out)
    if (d.state == TrackState::kSame && !d.facts.empty()) d.state = TrackState::kChanged;
}

unsigned Cores() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

}  // namespace

std::vector<TrackDiff> CompareTracks(ComparedFile& a, ComparedFile& b, const DiffOptions& options) {
  TrackPairs t = MatchTracks(a, b);
  StepPairs(t, a.path, b.path, options, Cores());
  SettleStates(t);
  return std::move(t.out);
}

FileDiff CompareFiles(ComparedFile& a, ComparedFile& b, const DiffOptions& options,
                      const std::function<void(const NodeDiff&)>& sink) {
  FileDiff out;
  TrackPairs t = MatchTracks(a, b);
  // The samples on other threads, a pair of tracks to each core, the trees
  // here: the trees are done first, and the cores share the longest tracks.
  const unsigned cores = Cores();
  std::future<void> samples;
  if (cores > 1 && !t.pairs.empty())
    samples = std::async(std::launch::async, [&] { StepPairs(t, a.path, b.path, options, cores); });
  else
    StepPairs(t, a.path, b.path, options, 1);
  try {
    out.tally = CompareTrees(a, b, options, sink);
  } catch (...) {
    if (samples.valid()) samples.wait();
    throw;
  }
  if (samples.valid()) samples.get();
  SettleStates(t);
  out.tracks = std::move(t.out);
  return out;
}

std::string DiffSummary(const TreeTally& tally, const std::vector<TrackDiff>& tracks, bool chunks) {
  std::vector<std::string> parts;
  const auto count = [](std::uint64_t n) { return std::string(FormatGrouped(n)); };
  if (tally.changed)
    parts.push_back(count(tally.changed) + " " +
                    (chunks ? (tally.changed == 1 ? "chunk" : "chunks")
                            : (tally.changed == 1 ? "box" : "boxes")) +
                    " changed");
  if (tally.moved) parts.push_back(count(tally.moved) + " moved");
  if (tally.onlyA) parts.push_back(count(tally.onlyA) + " only in A");
  if (tally.onlyB) parts.push_back(count(tally.onlyB) + " only in B");
  for (const TrackDiff& t : tracks) {
    const std::string name = "track " + std::to_string(t.id);
    if (t.state == TrackState::kOnlyA || t.state == TrackState::kOnlyB) {
      parts.push_back(name + (t.state == TrackState::kOnlyA ? " only in A" : " only in B"));
      continue;
    }
    if (t.state == TrackState::kSame) continue;
    std::string part = name + ": ";
    if (!t.facts.empty()) {
      for (std::size_t f = 0; f < t.facts.size(); ++f) part += (f ? ", " : "") + t.facts[f].label;
      part += t.facts.size() == 1 ? " differs" : " differ";
      if (t.samplesDiffering) part += "; ";
    }
    if (t.samplesDiffering) {
      part += count(t.samplesDiffering) + " of " + count(std::max(t.samplesA, t.samplesB)) +
              (std::max(t.samplesA, t.samplesB) == 1 ? " sample" : " samples") +
              (t.samplesDiffering == 1 ? " differs" : " differ") + ", first at sample " +
              count(*t.firstDifference);
    }
    parts.push_back(part);
  }
  if (parts.empty()) return "no differences";
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
  return out;
}

}  // namespace tav
