// Find in the whole file over a cached 1 GiB file: a plain sequence
// (memmem) and one with a byte of any value (memchr on its first fixed
// byte), neither found, so every byte is searched.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/file_find.h"

namespace {

constexpr std::uint64_t kSize = std::uint64_t{1} << 30;

std::string CachedFile() {
  const auto path = std::filesystem::temp_directory_path() / "tavrelin-bench-find-1g.bin";
  if (!std::filesystem::exists(path) || std::filesystem::file_size(path) != kSize) {
    // Bytes of a real file's variety: a counter mixed, no long runs.
    std::vector<char> block(1 << 20);
    std::uint32_t x = 1;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::uint64_t done = 0; done < kSize; done += block.size()) {
      for (char& c : block) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
      }
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  return path.string();
}

void Find(benchmark::State& state, std::vector<int> pattern) {
  const std::string path = CachedFile();
  for (auto _ : state) {
    tav::FileFindProgress progress;
    const tav::FileFindResult r = tav::FindInFile(path, pattern, progress);
    benchmark::DoNotOptimize(r.offsets.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK_CAPTURE(Find, plain, std::vector<int>{'t', 'a', 'v', 'r', 'e', 'l', 'i', 'n', 0x7F})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Find, anyByte, std::vector<int>{0x6D, 0x6F, -1, 0x76, 0x00, 0x01})
    ->Unit(benchmark::kMillisecond);

}  // namespace
