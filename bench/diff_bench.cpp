// The comparison of two files (core/diff.h) against the loads it needs:
// two copies of the MP4 of 250,000 video samples (718,750 with its audio)
// that differ in one stsz entry. The comparison reads every table of both
// files entry by entry and every sample of both through the sample model;
// it must name that sample and nothing else, and cost at most about two
// of the pair's loads.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/diff.h"
#include "core/document.h"
#include "core/headless.h"
#include "sample_files.h"

namespace {

constexpr std::uint64_t kChangedSample = 123'456;

struct Pair {
  std::string a, b;
  std::filesystem::path dir;
  ~Pair() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

// Adds one to the size of video sample kChangedSample in B's stsz, found
// through a load of B.
bool ChangeOneEntry(const std::string& path) {
  tav::HeadlessToolkit ui;
  tav::Document doc(ui);
  if (!tav::OpenFile(doc, path).opened) return false;
  const std::uint32_t stsz = 's' << 24 | 't' << 16 | 's' << 8 | 'z';
  for (std::size_t i = 0; i < doc.registry.iso.size(); ++i) {
    const auto& e = doc.registry.iso[i];
    if (e.type != stsz) continue;
    // payload: version/flags, sample size, count, then the sizes.
    const std::uint64_t at = e.offset + e.headerSize + 12 + 4 * kChangedSample;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    std::uint8_t word[4];
    bool ok = ::pread(fd, word, 4, static_cast<off_t>(at)) == 4;
    for (int k = 3; ok && k >= 0 && ++word[k] == 0; --k) {
    }
    ok = ok && ::pwrite(fd, word, 4, static_cast<off_t>(at)) == 4;
    ::close(fd);
    return ok;  // the first stsz is the video track's
  }
  return false;
}

const Pair& ThePair() {
  static Pair pair = [] {
    Pair p;
    std::string tmpl = (std::filesystem::temp_directory_path() / "tavrelin-diff-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return p;
    p.dir = tmpl;
    const auto a = p.dir / "a.mp4", b = p.dir / "b.mp4";
    if (tav::bench::WriteIsoSample(a) && tav::bench::WriteIsoSample(b) &&
        ChangeOneEntry(b.string())) {
      p.a = a.string();
      p.b = b.string();
    }
    return p;
  }();
  return pair;
}

// The two loads, as the comparison makes them (typed values kept).
void BM_DiffLoadsOnly250k(benchmark::State& state) {
  const Pair& p = ThePair();
  if (p.a.empty()) return state.SkipWithError("the sample files could not be written");
  for (auto _ : state) {
    tav::ComparedFile a, b;
    benchmark::DoNotOptimize(tav::OpenCompared(a, p.a).opened);
    benchmark::DoNotOptimize(tav::OpenCompared(b, p.b).opened);
  }
}
BENCHMARK(BM_DiffLoadsOnly250k)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The comparison alone, both files loaded: the trees, then the tracks.
void BM_DiffCompare250k(benchmark::State& state) {
  const Pair& p = ThePair();
  if (p.a.empty()) return state.SkipWithError("the sample files could not be written");
  tav::ComparedFile a, b;
  tav::OpenCompared(a, p.a);
  tav::OpenCompared(b, p.b);
  tav::DiffOptions options;
  std::string summary;
  std::uint64_t nodes = 0;
  for (auto _ : state) {
    nodes = 0;
    const tav::FileDiff found =
        tav::CompareFiles(a, b, options, [&](const tav::NodeDiff&) { ++nodes; });
    summary = tav::DiffSummary(found.tally, found.tracks, false);
  }
  if (summary !=
      "1 box changed, track 1: bytes differs; 1 of 250,000 samples differs, first at "
      "sample 123,456")
    state.SkipWithError(("the comparison found something else: " + summary).c_str());
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_DiffCompare250k)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Loads and comparison together: what tavrelin-inspect --diff does.
void BM_DiffWhole250k(benchmark::State& state) {
  const Pair& p = ThePair();
  if (p.a.empty()) return state.SkipWithError("the sample files could not be written");
  tav::DiffOptions options;
  for (auto _ : state) {
    tav::ComparedFile a, b;
    tav::OpenCompared(a, p.a);
    tav::OpenCompared(b, p.b);
    const tav::FileDiff found = tav::CompareFiles(a, b, options, [](const tav::NodeDiff&) {});
    benchmark::DoNotOptimize(found.tally.changed);
  }
}
BENCHMARK(BM_DiffWhole250k)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
