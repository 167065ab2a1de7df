// The scan of a movi list without an index: 1,000,000 chunks, a video
// chunk of 100 bytes and an audio chunk of 20 in turn (68 MB of movi; only
// the headers are written, the data are zeros).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "avi/movi_scan.h"
#include "support/builders.h"

namespace {

constexpr std::uint32_t kChunks = 1000000;

// The movi payload's chunk headers at their places in a file.
const std::string& ScanFile() {
  static const std::string path = [] {
    const std::string p =
        (std::filesystem::temp_directory_path() / "tavrelin-bench-scan.bin").string();
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    std::uint64_t at = 0;
    for (std::uint32_t k = 0; k < kChunks; ++k) {
      const bool video = k % 2 == 0;
      const std::uint32_t size = video ? 100 : 20;
      tav::test::Bytes h;
      tav::test::PutText(h, video ? "00dc" : "01wb");
      tav::test::PutU32LE(h, size);
      out.seekp(static_cast<std::streamoff>(at));
      out.write(reinterpret_cast<const char*>(h.data()), static_cast<std::streamsize>(h.size()));
      at += 8 + size;
    }
    // The file ends with the last chunk's data.
    out.seekp(static_cast<std::streamoff>(at - 1));
    out.put(0);
    return p;
  }();
  return path;
}

void BM_ScanMovi1M(benchmark::State& state) {
  tav::MoviScanRequest request;
  request.path = ScanFile();
  request.fileSize = std::filesystem::file_size(request.path);
  request.movis.push_back({0, request.fileSize, 0});
  request.streams = 2;
  std::size_t found = 0;
  for (auto _ : state) {
    const tav::MoviScan scan = tav::ScanMovi(request);
    found = scan.chunks.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["chunks"] = static_cast<double>(found);
  state.counters["bytes kept"] = static_cast<double>(found * sizeof(tav::ScannedChunk));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(found));
}
BENCHMARK(BM_ScanMovi1M)->Unit(benchmark::kMillisecond);

}  // namespace
