// The sample model on the MP4 of 250,000 video samples (one stts entry per
// sample) and on one of 10,000,000: every sample in order (what --samples
// does), the checkpoints' first pass, a sample at random (the Samples view
// scrolled anywhere), and the timeline facts a load adds up.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "bench_files.h"
#include "core/document.h"
#include "core/headless.h"
#include "core/samples.h"
#include "core/timeline.h"
#include "sample_files.h"

namespace {

using tav::bench::BenchFiles;

// A file of ten million video samples, written once per run.
std::string TenMillion() {
  static const std::string path = [] {
    const std::string dir = BenchFiles::Path("");
    if (dir.empty()) return std::string();
    const std::string p = (std::filesystem::path(dir) / "mp4-10m.mp4").string();
    tav::bench::IsoSampleLayout layout;
    layout.videoSamples = 10'000'000;
    layout.variableFrameRate = false;
    layout.co64 = true;  // the chunks lie past 4 GiB
    return tav::bench::WriteIsoSample(p, layout) ? p : std::string();
  }();
  return path;
}

struct Loaded {
  tav::HeadlessToolkit ui;
  tav::Document doc{ui};
  std::vector<std::unique_ptr<tav::TrackSamples>> tracks;
  explicit Loaded(const std::string& path) {
    tav::OpenFile(doc, path);
    tracks = tav::SampleTracks(doc);
  }
};

void StepAll(benchmark::State& state, const std::string& path) {
  if (path.empty()) return state.SkipWithError("the sample file could not be written");
  Loaded l(path);
  std::uint64_t samples = 0;
  for (auto _ : state) {
    samples = 0;
    for (const auto& t : l.tracks) {
      auto cursor = t->From(0);
      tav::Sample s;
      while (cursor->Next(s)) ++samples;
      benchmark::DoNotOptimize(s.offset);
    }
  }
  state.counters["samples"] = static_cast<double>(samples);
  state.counters["samples_per_s"] =
      benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SamplesEveryOne250k(benchmark::State& state) {
  StepAll(state, BenchFiles::Path("mp4-250k.mp4"));
}
BENCHMARK(BM_SamplesEveryOne250k)->Unit(benchmark::kMillisecond);

// The checkpoints of a 10,000,000-sample track, then samples at random:
// the first cost of the Samples view and then each row it paints.
void BM_SamplesCheckpoints10M(benchmark::State& state) {
  const std::string path = TenMillion();
  if (path.empty()) return state.SkipWithError("the sample file could not be written");
  Loaded l(path);
  for (auto _ : state) {
    state.PauseTiming();
    auto tracks = tav::SampleTracks(l.doc);
    state.ResumeTiming();
    benchmark::DoNotOptimize(tracks[0]->At(tracks[0]->count() - 1));
  }
  state.counters["samples"] = static_cast<double>(l.tracks[0]->count());
}
BENCHMARK(BM_SamplesCheckpoints10M)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SampleAtRandom10M(benchmark::State& state) {
  const std::string path = TenMillion();
  if (path.empty()) return state.SkipWithError("the sample file could not be written");
  Loaded l(path);
  const auto& track = *l.tracks[0];
  benchmark::DoNotOptimize(track.At(track.count() - 1));  // the checkpoints
  std::mt19937_64 random(7);
  for (auto _ : state) benchmark::DoNotOptimize(track.At(random() % track.count()));
}
BENCHMARK(BM_SampleAtRandom10M)->Unit(benchmark::kMicrosecond);

// The timeline facts and the interleaving a load adds up (250,000 samples).
void BM_TimelineFacts250k(benchmark::State& state) {
  const std::string path = BenchFiles::Path("mp4-250k.mp4");
  if (path.empty()) return state.SkipWithError("the sample file could not be written");
  Loaded l(path);
  for (auto _ : state) {
    for (const auto& t : l.tracks) benchmark::DoNotOptimize(t->Measure());
    benchmark::DoNotOptimize(tav::MeasureInterleave(*l.tracks[0], *l.tracks[1]));
  }
}
BENCHMARK(BM_TimelineFacts250k)->Unit(benchmark::kMillisecond);

}  // namespace
