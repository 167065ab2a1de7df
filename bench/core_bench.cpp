// Hot paths of the shared core: the value formatters and the hex dump.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/hexdump.h"
#include "output/format.h"
#include "output/line_buffer.h"

namespace {

// Times the value formatters and the hex dump builder in isolation; each formatter's result goes
// to DoNotOptimize so the call is kept, and the dump refills one reused LineBuffer per iteration.
void BM_FormatCount32(benchmark::State& state) {
  std::uint32_t v = 0;
  // Adding 7919 each time, wrapping at 2^32, gives every call a fresh input.
  for (auto _ : state) benchmark::DoNotOptimize(tav::FormatCount32(v += 7919));
}
BENCHMARK(BM_FormatCount32);

void BM_FormatHex32(benchmark::State& state) {
  std::uint32_t v = 0;
  for (auto _ : state) benchmark::DoNotOptimize(tav::FormatHex32(v += 7919));
}
BENCHMARK(BM_FormatHex32);

void BM_FormatFourCCHex(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tav::FormatFourCCHex(0x6D6F6F76));
}
BENCHMARK(BM_FormatFourCCHex);

void BM_FormatEntryNumber(benchmark::State& state) {
  std::int32_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(tav::FormatEntryNumber(i++));
}
BENCHMARK(BM_FormatEntryNumber);

// The largest dump: 262,144 bytes, 16,386 lines.
void BM_HexDumpLines(benchmark::State& state) {
  std::vector<std::uint8_t> data(tav::kMaxDumpSize);
  // i * 31 cut to a byte varies the data: i = 9 gives 279, stored as 23.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 31);
  tav::LineBuffer lines;
  for (auto _ : state) {
    // Clearing keeps lines.size() at one dump's lines, which the items rate below multiplies by
    // the iteration count.
    lines.clear();
    tav::AppendDumpLines(lines, data, 0x1000);
    benchmark::DoNotOptimize(lines.size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}
BENCHMARK(BM_HexDumpLines)->Unit(benchmark::kMillisecond);

}  // namespace
