// Where the samples are: each track's chunks against the file, the media
// data boxes and the other tracks' chunks (overlaps found by sorting).
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/large_block.h"
#include "core/document.h"
#include "iso/iso.h"
#include "iso/report/check_support.h"

namespace tav::iso_checks {
namespace {

// The media data: the payloads of the top-level mdat boxes, in file order.
struct DataRange {
  FileOffset begin, end;
  FileOffset box;
};

std::vector<DataRange> MediaData(const Document& doc) {
  std::vector<DataRange> out;
  const Entries& reg = doc.registry.iso;
  for (const IsoNodeEntry& e : reg) {
    if (e.parent != 0 || e.type != F("mdat")) continue;
    const FileOffset end = std::min<FileOffset>(AddOffset(e.offset, e.size), doc.file.fileSize);
    out.push_back({e.span().payloadOffset(), end, e.offset});
  }
  // A last mdat of size 0 runs to the end of the file.
  for (const WalkStop& s : doc.iso->walkStops)
    if (s.parent == 0 && s.size == 0 && !s.large && s.type == F("mdat"))
      out.push_back({AddOffset(s.offset, kBoxHeaderSize), doc.file.fileSize, s.offset});
  std::sort(out.begin(), out.end(),
            [](const DataRange& a, const DataRange& b) { return a.begin < b.begin; });
  return out;
}

// A track's chunk offsets, from stco or co64.
struct OffsetColumn {
  const std::uint32_t* narrow = nullptr;
  const std::uint64_t* wide = nullptr;
  std::uint64_t count = 0;

  FileOffset operator[](std::uint64_t c) const {
    return narrow ? narrow[c] : wide[c];
  }
};

OffsetColumn OffsetsOf(const TrackTables& t) {
  OffsetColumn c;
  c.count = t.chunkCount;
  if (t.stco)
    c.narrow = t.stco->chunkOffsets.data();
  else
    c.wide = t.co64->chunkOffsets.data();
  return c;
}

// Whether chunk c (0-based) of a track holds samples by its stsc runs.
bool ChunkHasSamples(const TrackTables& t, std::uint64_t c) {
  const auto& first = t.stsc->firstChunks;
  const auto it = std::upper_bound(first.begin(), first.end(), c + 1);
  if (it == first.begin()) return false;
  return t.stsc->samplesPerChunk[static_cast<std::size_t>(it - first.begin() - 1)] != 0;
}

std::uint64_t SaturatingMul(std::uint64_t a, std::uint64_t b) {
  return b != 0 && a > ~std::uint64_t{0} / b ? ~std::uint64_t{0} : a * b;
}

// A track's chunks are added up (their samples' sizes) from its first chunk
// to this many, and its last chunk: the sums cost a pass over the sample
// sizes, which on a table of a million samples would cost more than the
// load. Every chunk's offset is checked whatever the size of the table.
constexpr std::uint64_t kChunksAddedUp = 1024;

// What a track's chunks did wrong: the first of each fault and how many.
struct ChunkFaults {
  std::uint64_t pastFile = 0, runsPastFile = 0, outside = 0, pastMdat = 0;
  std::uint64_t pastFileChunk = 0, runsPastFileChunk = 0, outsideChunk = 0, pastMdatChunk = 0;
  FileOffset pastFileOffset = 0, runsPastFileOffset = 0, runsPastFileEnd = 0, outsideOffset = 0;
  FileOffset pastMdatEnd = 0, pastMdatOffset = 0;
  DataRange pastMdatRange{};
};

// A chunk whose samples were added up: where they lie, its track (its
// position in the eligible list) and its number there.
struct AddedChunk {
  FileOffset begin = 0, end = 0;
  std::size_t track = 0;
  std::uint64_t chunk = 0;
  // Set by AddedIndex: of the chunks starting up to this one, the end
  // reaching furthest, its track, and the end reaching furthest among the
  // other tracks.
  FileOffset reachEnd = 0, otherEnd = 0;
  std::size_t reachTrack = 0;
};

// The first pair of tracks found sharing bytes: a chunk of one (inner)
// starting inside a chunk of the other (outer); how many of the two tracks'
// added-up chunks hold a chunk of the other; how many other tracks share
// bytes with some track.
struct Overlap {
  std::size_t outer = 0, inner = 0;
  std::uint64_t count = 0;
  std::uint64_t outerChunk = 0, innerChunk = 0;
  FileOffset outerBegin = 0, outerEnd = 0, innerOffset = 0;
  std::uint64_t moreTracks = 0;
};

// The mdat holding a file position, from the sorted list; {0, 0, 0} for none.
DataRange MdatAt(const std::vector<DataRange>& mdats, FileOffset at) {
  const auto it = std::upper_bound(mdats.begin(), mdats.end(), at,
                                   [](FileOffset v, const DataRange& r) { return v < r.begin; });
  return it != mdats.begin() && at < std::prev(it)->end ? *std::prev(it) : DataRange{0, 0, 0};
}

// The first chunk from c on whose offset is at least `to`, in a table read
// as ascending: galloping forward, then halving.
std::uint64_t FirstAtOrPast(const OffsetColumn& column, std::uint64_t c, FileOffset to) {
  std::uint64_t step = 1;
  while (c + step <= column.count && column[c + step - 1] < to) {
    c += step;
    step *= 2;
  }
  std::uint64_t lo = c, hi = std::min(column.count, c + step - 1);
  while (lo < hi) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    if (column[mid] < to)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// The added-up chunks sorted by where they start (in place: the order of
// chunks starting at the same position makes no difference to what a search
// finds, which lands past all of them), each with the end reaching furthest
// of the chunks up to it, its track, and the end reaching furthest among the
// other tracks: whether a position lies inside an added-up chunk of another
// track than its own is then one search. Nothing else is allocated: on a
// file without fault the check costs no more memory than the list.
class AddedIndex {
 public:
  explicit AddedIndex(LargeVector<AddedChunk>& added) : added_(added) {
    std::sort(added.begin(), added.end(),
              [](const AddedChunk& x, const AddedChunk& y) { return x.begin < y.begin; });
    FileOffset end = 0, otherEnd = 0;
    std::size_t track = ~std::size_t{0};
    for (AddedChunk& c : added) {
      if (c.track == track) {
        end = std::max(end, c.end);
      } else if (c.end > end) {
        // The furthest so far belongs to another track than c's.
        otherEnd = end;
        end = c.end;
        track = c.track;
      } else {
        otherEnd = std::max(otherEnd, c.end);
      }
      c.reachEnd = end;
      c.otherEnd = otherEnd;
      c.reachTrack = track;
    }
  }

  // Whether `at` lies inside an added-up chunk of another track than
  // `track`. `hint` is where the last search of this track ended: a table
  // read in ascending order gallops forward from it.
  bool InsideOther(FileOffset at, std::size_t track, std::size_t& hint) const {
    const std::size_t n = added_.size();
    const auto begin = [&](std::size_t i) { return added_[i].begin; };
    std::size_t lo = 0, hi = n;  // the first start past `at` lies in [lo, hi]
    if (hint <= n && (hint == 0 || begin(hint - 1) <= at)) {
      lo = hint;
      std::size_t step = 1;
      while (lo + step <= n && begin(lo + step - 1) <= at) {
        lo += step;
        step *= 2;
      }
      hi = std::min(n, lo + step - 1);
    } else {
      hi = hint;
    }
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (begin(mid) <= at)
        lo = mid + 1;
      else
        hi = mid;
    }
    hint = lo;
    if (hint == 0) return false;
    const AddedChunk& r = added_[hint - 1];
    return at < (r.reachTrack != track ? r.reachEnd : r.otherEnd);
  }
  // Where the next added-up chunk after a search that ended at `hint`
  // starts; none (the largest offset) past the last.
  FileOffset NextBegin(std::size_t hint) const {
    return hint < added_.size() ? added_[hint].begin : kMaxFileOffset;
  }

 private:
  const LargeVector<AddedChunk>& added_;
};

// The overlaps of the tracks' samples, at the cost of sorting their chunks:
// every chunk (holding samples) is looked up once among the added-up chunks
// of the other tracks. The pair named is the one a track-by-track reading
// meets first: the first track, in the order its chunks were added up, with
// a chunk holding a chunk of another, and of those the first other track.
std::optional<Overlap> FindOverlap(const std::vector<const TrackTables*>& eligible,
                                   const std::vector<OffsetColumn>& columns,
                                   LargeVector<AddedChunk>& added) {
  if (eligible.size() < 2 || added.empty()) return std::nullopt;
  const AddedIndex index(added);
  // The chunks starting inside an added-up chunk of another track.
  struct Inside {
    FileOffset at;
    std::size_t track;
    std::uint64_t chunk;
  };
  // A chunk that lies inside none of them: no later chunk can until the
  // next one starts, and the table (read as ascending) is searched for that
  // start, so that a table of a million chunks is read where the added-up
  // chunks lie, not whole.
  std::vector<Inside> inside;
  for (std::size_t b = 0; b < eligible.size(); ++b) {
    const OffsetColumn& column = columns[b];
    std::size_t hint = 0;
    for (std::uint64_t p = 0; p < column.count;) {
      const FileOffset at = column[p];
      if (index.InsideOther(at, b, hint)) {
        if (ChunkHasSamples(*eligible[b], p)) inside.push_back({at, b, p});
        ++p;
        continue;
      }
      const FileOffset next = index.NextBegin(hint);
      if (next == kMaxFileOffset) break;
      p = FirstAtOrPast(column, p + 1, next);
    }
  }
  if (inside.empty()) return std::nullopt;
  std::sort(inside.begin(), inside.end(), [](const Inside& x, const Inside& y) {
    return x.at != y.at ? x.at < y.at : x.track != y.track ? x.track < y.track : x.chunk < y.chunk;
  });
  const std::size_t n = inside.size();
  // For each chunk of the list, the next one of another track.
  std::vector<std::size_t> nextOther(n);
  for (std::size_t i = n; i-- > 0;)
    nextOther[i] = i + 1 < n && inside[i + 1].track == inside[i].track ? nextOther[i + 1] : i + 1;
  const auto firstFrom = [&](FileOffset begin) {
    return static_cast<std::size_t>(
        std::lower_bound(inside.begin(), inside.end(), begin,
                         [](const Inside& v, FileOffset at) { return v.at < at; }) -
        inside.begin());
  };
  // Whether an added-up chunk holds the start of a chunk of another track.
  const auto holdsOther = [&](const AddedChunk& c) {
    std::size_t i = firstFrom(c.begin);
    if (i < n && inside[i].track == c.track) i = nextOther[i];
    return i < n && inside[i].at < c.end;
  };

  std::vector<bool> involved(eligible.size(), false);
  for (const Inside& v : inside) involved[v.track] = true;
  // The first in the order the chunks were added up (by track, then
  // chunk; the list is now in the order of their starts).
  const AddedChunk* outer = nullptr;
  for (const AddedChunk& c : added) {
    if (!holdsOther(c)) continue;
    involved[c.track] = true;
    if (outer == nullptr || c.track < outer->track ||
        (c.track == outer->track && c.chunk < outer->chunk))
      outer = &c;
  }
  std::optional<Overlap> first;
  if (outer != nullptr) {
    const AddedChunk& c = *outer;
    std::size_t pick = n;
    for (std::size_t i = firstFrom(c.begin); i < n && inside[i].at < c.end; ++i)
      if (inside[i].track != c.track && (pick == n || inside[i].track < inside[pick].track))
        pick = i;
    const Inside& v = inside[pick];
    first = Overlap{c.track, v.track, 0, c.chunk, v.chunk, c.begin, c.end, v.at, 0};
  }
  if (!first) return std::nullopt;
  // The added-up chunks of one track holding the start of a chunk of the other.
  const auto holding = [&](std::size_t from, std::size_t of) {
    std::vector<FileOffset> starts;
    for (const Inside& v : inside)
      if (v.track == of) starts.push_back(v.at);
    std::uint64_t count = 0;
    for (const AddedChunk& c : added) {
      if (c.track != from) continue;
      const auto it = std::lower_bound(starts.begin(), starts.end(), c.begin);
      if (it != starts.end() && *it < c.end) ++count;
    }
    return count;
  };
  first->count = holding(first->outer, first->inner) + holding(first->inner, first->outer);
  const auto tracks = static_cast<std::uint64_t>(std::count(involved.begin(), involved.end(), true));
  first->moreTracks = tracks > 2 ? tracks - 2 : 0;
  return first;
}

}  // namespace

// Every chunk starts inside the file and inside an mdat; its samples end
// there too, and no two tracks' samples share bytes. Two chunks overlap
// exactly when one starts inside the other: the chunks whose samples were
// added up are sorted by their start, and every chunk of every track is
// looked up among those of the other tracks (FindOverlap). The first pair
// of tracks found is said once, with how many more tracks overlap.
void CheckChunkData(Document& doc, ProblemList& out) {
  const auto boxes = Tracks(doc);
  const auto tracks = GatherTables(doc, boxes);
  const std::uint64_t fileSize = doc.file.fileSize;

  std::vector<const TrackTables*> eligible;
  for (const TrackTables& t : tracks)
    if (!t.boxes->external && t.stsz && t.stszWhole && t.stsc && t.stscWhole && t.chunkCount > 0)
      eligible.push_back(&t);
  if (eligible.empty()) return;
  const std::vector<DataRange> mdats = MediaData(doc);
  std::vector<OffsetColumn> columns;
  for (const TrackTables* t : eligible) columns.push_back(OffsetsOf(*t));

  // By track, each track's in the order added up; at most the first chunks
  // and the last of each. A list of a few thousand takes no fresh pages of
  // its own (large blocks share the 2 MiB pages of the decoded tables).
  LargeVector<AddedChunk> added;
  std::size_t most = 0;
  for (const OffsetColumn& c : columns)
    most += static_cast<std::size_t>(std::min(c.count, kChunksAddedUp + 1));
  added.reserve(most);
  for (std::size_t a = 0; a < eligible.size(); ++a) {
    const TrackTables& t = *eligible[a];
    const OffsetColumn& offsets = columns[a];
    ChunkFaults f;

    // Every chunk's offset: when the lowest and the highest (the decoder
    // noted them) lie in one mdat, all of them do.
    const FileOffset low = t.stco ? t.stco->lowest : t.co64->lowest;
    const FileOffset high = t.stco ? t.stco->highest : t.co64->highest;
    const DataRange lowIn = MdatAt(mdats, low);
    const bool allIn = high < fileSize && lowIn.end != 0 && high < lowIn.end;
    DataRange in{0, 0, 0};
    for (std::uint64_t c = 0; !allIn && c < offsets.count; ++c) {
      const FileOffset at = offsets[c];
      if (at >= in.begin && at < in.end) continue;
      if (at >= fileSize) {
        if (f.pastFile++ == 0) {
          f.pastFileChunk = c;
          f.pastFileOffset = at;
        }
        continue;
      }
      in = MdatAt(mdats, at);
      if (in.end == 0 && f.outside++ == 0) {
        f.outsideChunk = c;
        f.outsideOffset = at;
      }
    }

    // The chunks added up: their samples' ends, and the overlaps. The runs
    // of stsc are followed from the first chunk; the last chunk's first
    // sample comes from the samples the decoder found before the last run.
    const StscRecord& stsc = *t.stsc;
    const StszRecord& stsz = *t.stsz;
    const std::uint32_t* sizes = stsz.sizes.data();
    const std::uint64_t sampleCount = stsz.sampleCount;
    const std::size_t runs = stsc.firstChunks.size();
    const bool ordered = runs > 0 && stsc.ascending;
    const std::uint64_t lastChunk = offsets.count - 1;
    const auto visit = [&](std::uint64_t c, std::uint64_t first, std::uint64_t perChunk) {
      const std::uint64_t n =
          first < sampleCount ? std::min<std::uint64_t>(perChunk, sampleCount - first) : 0;
      std::uint64_t bytes = 0;
      if (stsz.sampleSize != 0) {
        bytes = ConstantSizeBytes(t.record->sound, stsz.sampleSize, n);
      } else {
        for (std::uint64_t k = 0; k < n; ++k) bytes += sizes[first + k];
      }
      const FileOffset at = offsets[c];
      const FileOffset end = AddOffset(at, bytes);
      if (bytes == 0 || at >= fileSize) return;
      if (end > fileSize) {
        if (f.runsPastFile++ == 0) {
          f.runsPastFileChunk = c;
          f.runsPastFileOffset = at;
          f.runsPastFileEnd = end;
        }
        return;
      }
      const DataRange m = MdatAt(mdats, at);
      if (m.end != 0 && end > m.end && f.pastMdat++ == 0) {
        f.pastMdatChunk = c;
        f.pastMdatOffset = at;
        f.pastMdatEnd = end;
        f.pastMdatRange = m;
      }
      added.push_back({at, end, a, c});
    };
    std::size_t run = 0;
    std::uint64_t runSample = 0;  // the first sample of the run's first chunk
    const std::uint64_t walked = std::min(offsets.count, kChunksAddedUp);
    for (std::uint64_t c = 0; c < walked; ++c) {
      while (run + 1 < runs && stsc.firstChunks[run + 1] <= c + 1) {
        runSample = SaturatingAdd(
            runSample, SaturatingMul(stsc.firstChunks[run + 1] - stsc.firstChunks[run],
                                     stsc.samplesPerChunk[run]));
        ++run;
      }
      if (run < runs && stsc.firstChunks[run] <= c + 1)
        visit(c, SaturatingAdd(runSample, SaturatingMul(c + 1 - stsc.firstChunks[run],
                                                        stsc.samplesPerChunk[run])),
              stsc.samplesPerChunk[run]);
    }
    // The last chunk, and the samples all runs place.
    if (ordered && t.chunksWhole && stsc.firstChunks[runs - 1] <= offsets.count) {
      const std::uint64_t lastFirst =
          SaturatingAdd(stsc.samplesBeforeLastRun,
                        SaturatingMul(lastChunk + 1 - stsc.firstChunks[runs - 1],
                                      stsc.samplesPerChunk[runs - 1]));
      if (lastChunk >= walked) visit(lastChunk, lastFirst, stsc.samplesPerChunk[runs - 1]);
      const std::uint64_t placed = SaturatingAdd(lastFirst, stsc.samplesPerChunk[runs - 1]);
      if (placed != sampleCount)
        out.Error(NodeOf(static_cast<std::size_t>(t.boxes->stsc)), stsc.box.offset,
                  "stsc and " + Name(t.chunkType) + " put " + N(placed) + " samples in " +
                      N(offsets.count) + " chunks, stsz counts " + N(sampleCount) + " (" +
                      TrackName(t) + ")");
    }

    const std::string table = Name(t.chunkType);
    const int node = t.chunkNode();
    const FileOffset box = t.chunkBoxOffset();
    if (f.pastFile > 0)
      out.Error(node, box,
                table + " entry " + N(f.pastFileChunk + 1) +
                    " points past the end of the file (offset " + N(f.pastFileOffset) +
                    ", file size " + N(fileSize) + ")" + More(f.pastFile, "entries"));
    if (f.runsPastFile > 0)
      out.Error(node, box,
                "the samples of " + table + " entry " + N(f.runsPastFileChunk + 1) +
                    " run past the end of the file (offset " + N(f.runsPastFileOffset) + " to " +
                    N(f.runsPastFileEnd) + ", file size " + N(fileSize) + ")" +
                    More(f.runsPastFile, "entries"));
    if (f.outside > 0)
      out.Error(node, box,
                table + " entry " + N(f.outsideChunk + 1) + " points outside every mdat (offset " +
                    N(f.outsideOffset) + ")" + More(f.outside, "entries"));
    if (f.pastMdat > 0)
      out.Error(node, box,
                "the samples of " + table + " entry " + N(f.pastMdatChunk + 1) + " (offset " +
                    N(f.pastMdatOffset) + " to " + N(f.pastMdatEnd) +
                    ") run past the end of the mdat at " + N(f.pastMdatRange.box) +
                    " (its data ends at " + N(f.pastMdatRange.end) + ")" +
                    More(f.pastMdat, "entries"));
  }
  const std::optional<Overlap> o = FindOverlap(eligible, columns, added);
  if (!o) return;
  const TrackTables& outer = *eligible[o->outer];
  const TrackTables& inner = *eligible[o->inner];
  out.Error(inner.chunkNode(), inner.chunkBoxOffset(),
            "the samples of " + TrackName(outer) + " and " + TrackName(inner) +
                " overlap: chunk " + N(o->innerChunk + 1) + " of " + TrackName(inner) + " at " +
                N(o->innerOffset) + " lies inside chunk " + N(o->outerChunk + 1) + " of " +
                TrackName(outer) + " (" + N(o->outerBegin) + " to " + N(o->outerEnd) + ")" +
                (o->count > 1 ? "; " + N(o->count - 1) + " more chunks overlap" : "") +
                (o->moreTracks > 0 ? "; the samples of " + N(o->moreTracks) +
                                         (o->moreTracks == 1 ? " more track" : " more tracks") +
                                         " overlap too"
                                   : ""));
}

}  // namespace tav::iso_checks
