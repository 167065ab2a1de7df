// Files built to make a walk revisit what it has read: the time to open
// them grows with the file, not with its square. Each case is measured at
// several sizes with a fitted complexity.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/document.h"
#include "core/headless.h"
#include "iso/walk/tables.h"
#include "support/builders.h"
#include "support/riff_builders.h"

namespace {

using tav::test::Bytes;

void OpenOnce(benchmark::State& state, const Bytes& content) {
  tav::test::TempFile file(content);
  for (auto _ : state) {
    tav::HeadlessToolkit ui;
    tav::Document doc(ui, 1 << 20);
    tav::OpenFile(doc, file.path());
    benchmark::DoNotOptimize(doc.file.nodeCount);
  }
  state.SetComplexityN(state.range(0));
}

// Tracks of 16 bytes whose only child, a media box, claims nearly 4 GiB.
void BM_IsoOverflowingTracks(benchmark::State& state) {
  Bytes tracks;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    tav::test::PutU32BE(tracks, 16);
    tav::test::PutText(tracks, "trak");
    tav::test::PutU32BE(tracks, 0xFFFFFF00u);
    tav::test::PutText(tracks, "mdia");
  }
  OpenOnce(state, tav::test::Box("moov", tracks));
}
BENCHMARK(BM_IsoOverflowingTracks)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

// A track of n track headers cut to their 8-byte header: the load costs the
// nodes, and no row of the track header table ("rows" stays 0).
void BM_IsoBoxesCutToTheirHeader(benchmark::State& state) {
  Bytes headers;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    tav::test::PutU32BE(headers, 8);
    tav::test::PutText(headers, "tkhd");
  }
  tav::test::TempFile file(tav::test::Box("moov", {tav::test::Box("trak", headers)}));
  std::size_t rows = 0;
  for (auto _ : state) {
    tav::HeadlessToolkit ui;
    tav::Document doc(ui, 1 << 20);
    tav::OpenFile(doc, file.path());
    rows = doc.iso->tables.tkhdTable.rows.size();
    benchmark::DoNotOptimize(doc.file.nodeCount);
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IsoBoxesCutToTheirHeader)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

// One super index of n entries, then n / 4 stream lists each followed by an
// empty movi list.
void BM_AviMoviListsAfterALargeIndex(benchmark::State& state) {
  std::vector<tav::test::IndxSlot> slots;
  for (std::int64_t i = 0; i < state.range(0); ++i)
    slots.push_back({static_cast<std::uint64_t>(0x100000 + 64 * i)});
  Bytes lists = tav::test::List(
      "strl", {tav::test::Strh({}),
               tav::test::Indx(4, static_cast<std::uint32_t>(slots.size()), "00dc", slots)});
  const Bytes pair = tav::test::Concat({tav::test::List("strl", {}), tav::test::List("movi", {})});
  for (std::int64_t i = 0; i < state.range(0) / 4; ++i)
    lists.insert(lists.end(), pair.begin(), pair.end());
  OpenOnce(state, tav::test::Riff("AVI ", {lists}));
}
BENCHMARK(BM_AviMoviListsAfterALargeIndex)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Complexity();

}  // namespace
