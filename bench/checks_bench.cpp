// The integrity checks on their own, against the loads they follow: the
// 250,000-sample MP4 (every track's chunks expanded, merged and placed in
// the media data) and the 1 GiB OpenDML AVI (200 index chunks, idx1 of
// 20,000 entries). The ratio of BM_Checks* to the matching BM_Load* is what
// the checks add to a load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

#include "bench_files.h"
#include "core/document.h"
#include "core/format.h"
#include "core/headless.h"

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
