// The dump over a whole file: a screen of rows at any place of a 100 GiB
// sparse file, read through FileDumpSource's block cache, as the pane does
// when its scroll bar is dragged to a new place (every screen a cold read).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "core/file_dump.h"

namespace {

constexpr std::uint64_t kFileSize = std::uint64_t{100} << 30;
constexpr int kScreenRows = 60;

std::string SparseFile() {
  const auto path = std::filesystem::temp_directory_path() / "tavrelin-bench-dump-100g.bin";
  if (!std::filesystem::exists(path) || std::filesystem::file_size(path) != kFileSize) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "tavrelin";
    std::filesystem::resize_file(path, kFileSize);
  }
  return path.string();
}

void BM_WholeFileDumpScreenAnywhere(benchmark::State& state) {
  const std::string path = SparseFile();
  tav::FileDumpSource source(path, 0, kFileSize, tav::DumpAddressDigits(0, kFileSize));
  if (!source.valid() || source.size() != kFileSize / 16) {
    state.SkipWithError("cannot make the sparse file");
    return;
  }
  tav::LineSource::LineChars chars;
  std::uint64_t seed = 12345;
  for (auto _ : state) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    const std::size_t top = static_cast<std::size_t>((seed >> 11) % (source.size() - kScreenRows));
    std::size_t n = 0;
    for (int row = 0; row < kScreenRows; ++row) n += source.line(top + static_cast<std::size_t>(row), chars);
    benchmark::DoNotOptimize(n);
  }
  state.counters["cacheKiB"] =
      static_cast<double>(tav::FileDumpSource::kBlocks * tav::FileDumpSource::kBlockSize / 1024);
  state.counters["blocksRead"] = static_cast<double>(source.blocksRead());
}
BENCHMARK(BM_WholeFileDumpScreenAnywhere)->Unit(benchmark::kMicrosecond);

// Scrolling on row by row: the rows come from the cache.
void BM_WholeFileDumpScrollOn(benchmark::State& state) {
  const std::string path = SparseFile();
  tav::FileDumpSource source(path, 0, kFileSize, tav::DumpAddressDigits(0, kFileSize));
  tav::LineSource::LineChars chars;
  std::size_t top = source.size() / 2;
  for (auto _ : state) {
    std::size_t n = 0;
    for (int row = 0; row < kScreenRows; ++row) n += source.line(top + static_cast<std::size_t>(row), chars);
    ++top;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_WholeFileDumpScrollOn)->Unit(benchmark::kMicrosecond);

}  // namespace
