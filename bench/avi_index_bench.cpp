// The idx1 display of a file whose index lists 100,000 key frames: five
// lines per key frame, each read once.
#include <benchmark/benchmark.h>

#include "avi/display.h"
#include "avi/tables.h"
#include "core/document.h"
#include "core/headless.h"
#include "read_lines.h"

namespace {

constexpr std::uint32_t kKeyFrames = 100000;

void BM_ShowIdx1(benchmark::State& state) {
  tav::HeadlessToolkit ui;
  tav::Document doc(ui);
  tav::AviFileRecord& f = doc.avi->file;
  // Every other video entry is a key frame.
  for (std::uint32_t i = 0; i < 2 * kKeyFrames; ++i) {
    const std::uint32_t flags = i % 2 == 0 ? 0x10 : 0;
    f.idx1VideoList.push_back({0x30306463, flags, 4 + i * 6000, 5000 + i % 977, 0x1000 + 32 * i});
    if (flags) f.idx1KeyList.push_back(i);
  }
  f.videoEntryCount = 2 * kKeyFrames;
  f.keyFrameCount = kKeyFrames;
  for (auto _ : state) {
    doc.descriptionLines.clear();
    tav::ShowIdx1(doc, 0);
    benchmark::DoNotOptimize(tav::bench::ReadAllLines(doc.descriptionLines));
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(doc.descriptionLines.size()));
}
BENCHMARK(BM_ShowIdx1)->Unit(benchmark::kMillisecond);

}  // namespace
