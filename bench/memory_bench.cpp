// The first touch of fresh memory, in 4 KiB pages and in 2 MiB pages (the
// large blocks of core/large_block.h): on a virtual machine it decides how
// long a load or a long listing takes.
#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <cstring>

#include "base/large_block.h"

namespace {

constexpr std::size_t kBytes = std::size_t{32} << 20;

// Argument: 0 for 4 KiB pages, 1 for a large block.
void BM_FirstTouch(benchmark::State& state) {
  const bool large = state.range(0) != 0;
  for (auto _ : state) {
    void* block = nullptr;
    if (large) {
      block = tav::AllocateLargeBlock(kBytes);
    } else {
      block = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (block == MAP_FAILED) {
        state.SkipWithError("mmap failed");
        return;
      }
      ::madvise(block, kBytes, MADV_NOHUGEPAGE);
    }
    std::memset(block, 1, kBytes);
    benchmark::ClobberMemory();
    if (large) {
      tav::FreeLargeBlock(block, kBytes);
    } else {
      ::munmap(block, kBytes);
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBytes));
}
BENCHMARK(BM_FirstTouch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
