// Whole loads through the open-file flow with a headless toolkit, as
// tavrelin-inspect does them: the MP4 with 250,000 video samples (tree,
// every sample table decoded, summary) and the two AVI files over 1 GiB
// that differ only in the size of their movi lists. Then the largest hex
// dump, read from the file.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench_files.h"
#include "core/document.h"
#include "core/headless.h"
#include "core/hexdump.h"

namespace {

using tav::bench::BenchFiles;

// Bytes this process has read from files so far (rchar of /proc/self/io).
double BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  double value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// A fresh document per load, as a new process has: its scratch buffer is
// touched anew each time. The counters give the tree's size and the bytes
// one load reads from the file.
void LoadFresh(benchmark::State& state, const std::string& path) {
  if (path.empty()) {
    state.SkipWithError("the sample files could not be written");
    return;
  }
  std::int32_t nodes = 0;
  double bytesRead = 0;
  for (auto _ : state) {
    tav::HeadlessToolkit ui;
    tav::Document doc(ui);
    const double before = BytesRead();
    tav::OpenFile(doc, path);
    bytesRead = BytesRead() - before;
    if (doc.file.formatFlags == 0) {
      state.SkipWithError("the file was not recognised");
      return;
    }
    nodes = doc.file.nodeCount;
    benchmark::DoNotOptimize(ui.info.size());
  }
  state.counters["nodes"] = nodes;
  state.counters["bytes_read"] = bytesRead;
}

void BM_LoadIsoFile(benchmark::State& state) {
  LoadFresh(state, BenchFiles::Path("mp4-250k.mp4"));
}
BENCHMARK(BM_LoadIsoFile)->Unit(benchmark::kMillisecond);

// 100,000 movie fragments of 10 samples each: 700,000 boxes, every run's
// entries read and added up for the tracks.
void BM_LoadFragmentedIso(benchmark::State& state) {
  LoadFresh(state, BenchFiles::Path("mp4-frag-100k.mp4"));
}
BENCHMARK(BM_LoadFragmentedIso)->Unit(benchmark::kMillisecond);

// The Reload command: the same document loads the file again.
void BM_ReloadIsoFile(benchmark::State& state) {
  const std::string path = BenchFiles::Path("mp4-250k.mp4");
  tav::HeadlessToolkit ui;
  tav::Document doc(ui);
  for (auto _ : state) {
    tav::OpenFile(doc, path);
    benchmark::DoNotOptimize(ui.info.size());
  }
  if (doc.file.formatFlags == 0) state.SkipWithError("the file was not recognised");
}
BENCHMARK(BM_ReloadIsoFile)->Unit(benchmark::kMillisecond);

// Argument: the file size in MiB (1280 or 3840); the frames and indexes are the same.
void BM_LoadAviFile(benchmark::State& state) {
  LoadFresh(state, BenchFiles::Path(state.range(0) == 1280 ? "avi-1.25g.avi" : "avi-3.75g.avi"));
}
BENCHMARK(BM_LoadAviFile)->Arg(1280)->Arg(3840)->Unit(benchmark::kMillisecond);

// Files past 4 GiB load like small files of the same layout: the OpenDML
// AVI of 100 GiB against 1 GiB (argument: GiB), reading only headers and
// index chunk headers; the MP4 with its movie after 20 GiB of media data
// against the same movie at the start of a small file.
void BM_LoadOpenDmlAvi(benchmark::State& state) {
  LoadFresh(state, BenchFiles::LargePath(state.range(0) == 1 ? "avi-odml-1g.avi"
                                                             : "avi-odml-100g.avi"));
}
BENCHMARK(BM_LoadOpenDmlAvi)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_LoadIsoCo64(benchmark::State& state) {
  LoadFresh(state, BenchFiles::LargePath(state.range(0) == 0 ? "mp4-co64-start.mp4"
                                                             : "mp4-co64-20g.mp4"));
}
BENCHMARK(BM_LoadIsoCo64)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);

// Read Memory of 262,144 bytes: open, read, 16,386 lines, handed to FILEInfo.
void BM_HexDumpFromFile(benchmark::State& state) {
  const std::string path = BenchFiles::Path("mp4-250k.mp4");
  tav::HeadlessToolkit ui;
  tav::Document doc(ui);
  tav::OpenFile(doc, path);
  for (auto _ : state) {
    tav::HexDump(doc, 0x1000, tav::kMaxDumpSize);
    benchmark::DoNotOptimize(ui.info.size());
  }
  if (ui.info.size() != 16386) state.SkipWithError("the dump does not have 16,386 lines");
}
BENCHMARK(BM_HexDumpFromFile)->Unit(benchmark::kMillisecond);

}  // namespace
