// The integrity checks on their own, against the loads they follow: the
// 250,000-sample MP4 (every track's chunks expanded, merged and placed in
// the media data) and the 1 GiB OpenDML AVI (200 index chunks, idx1 of
// 20,000 entries). The ratio of BM_Checks* to the matching BM_Load* is what
// the checks add to a load. And a hostile file: n tracks whose chunks all
// lie on the same bytes, every pair of them overlapping.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

#include "bench_files.h"
#include "core/document.h"
#include "core/format.h"
#include "core/headless.h"
#include "support/builders.h"
#include "support/iso_builders.h"

namespace {

using tav::bench::BenchFiles;

// Loads the file once, then runs its format's checks per iteration with the
// file open, as the load runs them.
void RunChecks(benchmark::State& state, const std::string& path) {
  if (path.empty()) {
    state.SkipWithError("the sample files could not be written");
    return;
  }
  tav::HeadlessToolkit ui;
  tav::Document doc(ui);
  tav::OpenFile(doc, path);
  const tav::FormatRow* format = nullptr;
  for (const tav::FormatRow& f : tav::Formats())
    if (doc.file.formatFlags & f.flags) format = &f;
  if (!format) {
    state.SkipWithError("the file was not recognised");
    return;
  }
  doc.file.handle = tav::OpenFileHandle(path);
  std::size_t problems = 0;
  // Each check's share, in microseconds per run.
  std::map<std::string, double> spent;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    tav::ProblemList list;
    for (const tav::CheckRow& check : format->checks()) {
      const auto start = Clock::now();
      check.run(doc, list);
      spent[check.name] += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }
    problems = list.size();
    benchmark::DoNotOptimize(list.items.data());
  }
  tav::CloseFileHandle(doc.file.handle);
  state.counters["problems"] = static_cast<double>(problems);
  for (const auto& [name, us] : spent)
    state.counters["us " + name] = us / static_cast<double>(state.iterations());
}

// n tracks, each of four 8-byte samples in two chunks at 28 and 44, the
// one mdat's data: every chunk of every track overlaps one of every other.
tav::test::Bytes OverlappingTracks(std::int64_t n) {
  using tav::test::Box;
  using tav::test::Bytes;
  using tav::test::FullBox;
  const auto table = [](std::string_view type, std::initializer_list<std::uint32_t> values,
                        std::uint32_t count) {
    Bytes p;
    tav::test::PutU32BE(p, count);
    for (std::uint32_t v : values) tav::test::PutU32BE(p, v);
    return FullBox(type, 0, 0, p);
  };
  Bytes stsz;
  tav::test::PutU32BE(stsz, 8);
  tav::test::PutU32BE(stsz, 4);
  const Bytes stbl = Box("stbl", {table("stts", {4, 1}, 1), table("stsc", {1, 2, 1}, 1),
                                  FullBox("stsz", 0, 0, stsz), table("stco", {28, 44}, 2)});
  Bytes tracks = tav::test::Mvhd(1000, 4, static_cast<std::uint32_t>(n + 1));
  for (std::int64_t i = 0; i < n; ++i) {
    const Bytes mdia = Box("mdia", {tav::test::Mdhd(1000, 4), tav::test::Hdlr("vide", "V"),
                                    Box("minf", {stbl})});
    const Bytes trak = Box(
        "trak", {tav::test::Tkhd({.trackId = static_cast<std::uint32_t>(i + 1), .duration = 4}), mdia});
    tracks.insert(tracks.end(), trak.begin(), trak.end());
  }
  return tav::test::Concat({tav::test::Ftyp("isom", 0, {"isom"}), Box("mdat", Bytes(32, 0x55)),
                            Box("moov", tracks)});
}

void BM_ChecksOverlappingTracks(benchmark::State& state) {
  const tav::test::TempFile file(OverlappingTracks(state.range(0)));
  RunChecks(state, file.path());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ChecksOverlappingTracks)
    ->Arg(400)
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_ChecksIsoFile(benchmark::State& state) {
  RunChecks(state, BenchFiles::Path("mp4-250k.mp4"));
}
BENCHMARK(BM_ChecksIsoFile)->Unit(benchmark::kMillisecond);

void BM_ChecksOpenDmlAvi(benchmark::State& state) {
  RunChecks(state, BenchFiles::LargePath("avi-odml-1g.avi"));
}
BENCHMARK(BM_ChecksOpenDmlAvi)->Unit(benchmark::kMillisecond);

void BM_ChecksAviFile(benchmark::State& state) {
  RunChecks(state, BenchFiles::Path("avi-1.25g.avi"));
}
BENCHMARK(BM_ChecksAviFile)->Unit(benchmark::kMillisecond);

}  // namespace
