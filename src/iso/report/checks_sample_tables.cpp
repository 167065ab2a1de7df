// The checks of each track's sample tables against each other and its
// media header: stts, stsc, ctts and stss against stsz and stco.
#include <algorithm>
#include <string>

#include "core/document.h"
#include "iso/iso.h"
#include "iso/report/check_support.h"

namespace tav::iso_checks {

// stts against stsz (its samples) and mdhd (their durations); the decoder
// added its entries up.
void CheckTimeToSample(Document& doc, ProblemList& out) {
  const auto boxes = Tracks(doc);
  for (const TrackTables& t : GatherTables(doc, boxes)) {
    if (!t.stts || !t.sttsWhole) continue;
    const std::uint64_t timed = t.stts->sampleTotal, total = t.stts->durationTotal;
    if (t.stsz && t.stszWhole && timed != t.stsz->sampleCount)
      out.Error(NodeOf(static_cast<std::size_t>(t.boxes->stsz)), t.stsz->box.offset,
                "stsz counts " + N(t.stsz->sampleCount) + " samples, stts gives durations to " +
                    N(timed) + " (" + TrackName(t) + ")");
    if (!t.mdhd) continue;
    // A track with movie fragments lasts longer than its sample table: its
    // header gives the whole duration, or none yet.
    const FragmentTotals* f = FragmentTotalsOf(*doc.iso, t.record->trackId);
    if (f && f->runs > 0) continue;
    // A header cut short has no duration to compare.
    const IsoNodeEntry& e = doc.registry.iso[static_cast<std::size_t>(t.boxes->mdhd)];
    if (BytesPresent(doc, e) < (VersionOf(t.mdhd->versionFlags) == 1 ? 44u : 32u) +
                                   e.span().headerSize - kBoxHeaderSize)
      continue;
    if (total != t.mdhd->duration)
      out.Warning(NodeOf(static_cast<std::size_t>(t.boxes->mdhd)), t.mdhd->box.offset,
                  "mdhd gives a duration of " + N(t.mdhd->duration) +
                      ", the samples of stts add up to " + N(total) + " (" + TrackName(t) +
                      ", timescale " + N(t.mdhd->timescale) + ")");
  }
}

// stsc over the chunks of stco or co64: where its runs start, and the
// samples they place against the count of stsz.
void CheckSampleToChunk(Document& doc, ProblemList& out) {
  const auto boxes = Tracks(doc);
  const IsoTables& tables = doc.iso->tables;
  for (const TrackTables& t : GatherTables(doc, boxes)) {
    if (!t.stsc || !t.stscWhole) continue;
    const StscRecord& stsc = *t.stsc;
    const int node = NodeOf(static_cast<std::size_t>(t.boxes->stsc));
    const std::size_t n = stsc.firstChunks.size();
    std::uint32_t descriptions = 0;
    if (t.boxes->stsd >= 0)
      descriptions =
          tables.stsdTable.At(doc.registry.iso[static_cast<std::size_t>(t.boxes->stsd)].tableIndex)
              .entryCount;
    if (n == 0) {
      if (t.stsz && t.stszWhole && t.stsz->sampleCount != 0 && t.chunksWhole)
        out.Error(node, stsc.box.offset,
                  "stsc places no sample in a chunk, stsz counts " + N(t.stsz->sampleCount) +
                      " (" + TrackName(t) + ")");
      continue;
    }
    // The decoder noted whether the runs ascend from chunk 1 and which
    // descriptions they name: a table without fault needs no second look.
    if (stsc.ascending && (!t.chunksWhole || stsc.firstChunks[n - 1] <= t.chunkCount) &&
        (t.boxes->stsd < 0 ||
         (stsc.lowestDescription >= 1 && stsc.highestDescription <= descriptions)))
      continue;
    const std::uint32_t* firsts = stsc.firstChunks.data();
    const std::uint32_t* indexes = stsc.sampleDescriptionIndexes.data();
    if (firsts[0] != 1)
      out.Error(node, stsc.box.offset,
                "stsc entry 1 starts at chunk " + N(firsts[0]) + ", not at chunk 1");
    // The runs ascend, and their sample description indexes name an entry of stsd.
    const bool named = t.boxes->stsd >= 0;
    std::uint64_t badIndex = 0;
    std::size_t firstBadIndex = 0, k = 1;
    for (; k < n; ++k)
      if (firsts[k] <= firsts[k - 1]) break;
    if (named)
      for (std::size_t r = 0; r < n; ++r)
        if ((indexes[r] == 0 || indexes[r] > descriptions) && badIndex++ == 0) firstBadIndex = r;
    if (k < n) {
      out.Error(node, stsc.box.offset,
                "stsc entry " + N(k + 1) + " starts at chunk " + N(firsts[k]) +
                    ", not after entry " + N(k) + " (chunk " + N(firsts[k - 1]) + ")");
    } else if (t.chunksWhole && firsts[n - 1] > t.chunkCount) {
      // The runs ascend: the first one past the last chunk.
      const std::size_t past = static_cast<std::size_t>(
          std::upper_bound(firsts, firsts + n, static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                                   t.chunkCount, 0xFFFFFFFFu))) -
          firsts);
      out.Error(node, stsc.box.offset,
                "stsc entry " + N(past + 1) + " starts at chunk " + N(firsts[past]) +
                    ", past the " + N(t.chunkCount) + " chunks of " + Name(t.chunkType));
    }
    if (badIndex > 0)
      out.Error(node, stsc.box.offset,
                "stsc entry " + N(firstBadIndex + 1) + " names sample description " +
                    N(indexes[firstBadIndex]) + ", stsd has " + N(descriptions) +
                    More(badIndex, "entries"));
  }
}

// The sample count of ctts against stsz: the samples its entries cover, as
// its decoder added them up.
void CheckCompositionOffsets(Document& doc, ProblemList& out) {
  const auto boxes = Tracks(doc);
  for (const TrackTables& t : GatherTables(doc, boxes)) {
    if (t.boxes->ctts < 0 || !t.stsz || !t.stszWhole) continue;
    const IsoNodeEntry& e = doc.registry.iso[static_cast<std::size_t>(t.boxes->ctts)];
    const std::uint64_t present = BytesPresent(doc, e);
    const FileSpan box = e.span();
    if (e.size != present || present < box.headerSize + 8u) continue;  // cut short (reported)
    const ListedRecord& ctts = Iso(doc).tables.listedTable.At(e.tableIndex);
    if (ctts.entries.entries != ctts.head[0]) continue;  // entries missing
    const std::uint64_t covered = ctts.head[1];
    if (covered != t.stsz->sampleCount)
      out.Error(NodeOf(static_cast<std::size_t>(t.boxes->ctts)), e.offset,
                "ctts gives offsets to " + N(covered) + " samples, stsz counts " +
                    N(t.stsz->sampleCount) + " (" + TrackName(t) + ")");
  }
}

// stss: sample numbers that increase, from 1 to the count of stsz.
void CheckSyncSamples(Document& doc, ProblemList& out) {
  const auto boxes = Tracks(doc);
  for (const TrackTables& t : GatherTables(doc, boxes)) {
    if (!t.stss) continue;
    const StssRecord& stss = *t.stss;
    const int node = NodeOf(static_cast<std::size_t>(t.boxes->stss));
    const bool counted = t.stsz && t.stszWhole;
    const std::uint64_t count = counted ? t.stsz->sampleCount : 0;
    // The decoder noted the order and the range of the numbers.
    if (stss.ascending && (stss.sampleNumbers.empty() || stss.lowest >= 1) &&
        (!counted || stss.highest <= count))
      continue;
    std::uint64_t outOfOrder = 0, outside = 0;
    std::size_t firstOutOfOrder = 0, firstOutside = 0;
    const std::size_t n = stss.sampleNumbers.size();
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint32_t s = stss.sampleNumbers[k];
      if (s == 0 || (counted && s > count)) {
        if (outside++ == 0) firstOutside = k;
      }
      if (k > 0 && s <= stss.sampleNumbers[k - 1]) {
        if (outOfOrder++ == 0) firstOutOfOrder = k;
      }
    }
    if (outside > 0) {
      const std::uint32_t s = stss.sampleNumbers[firstOutside];
      out.Error(node, stss.box.offset,
                "stss entry " + N(firstOutside + 1) + " names sample " + N(s) +
                    (s == 0 ? ", but samples are numbered from 1"
                            : ", past the " + N(count) + " samples of stsz") +
                    More(outside, "entries"));
    }
    if (outOfOrder > 0)
      out.Error(node, stss.box.offset,
                "stss entry " + N(firstOutOfOrder + 1) + " names sample " +
                    N(stss.sampleNumbers[firstOutOfOrder]) + ", not after entry " +
                    N(firstOutOfOrder) + " (sample " +
                    N(stss.sampleNumbers[firstOutOfOrder - 1]) + ")" +
                    More(outOfOrder, "entries"));
  }
}

}  // namespace tav::iso_checks
