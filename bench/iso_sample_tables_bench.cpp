// Listing a sample table of a million entries: the parse of the payload and
// the lines that selecting its node builds, each one read once as the
// command line prints them (items per second are lines per second; a pane
// makes only the lines in view).
#include <benchmark/benchmark.h>

#include "core/document.h"
#include "core/headless.h"
#include "iso/boxes/sample_tables.h"
#include "read_lines.h"
#include "support/builders.h"

namespace {

constexpr std::uint32_t kSamples = 1000000;

tav::test::Bytes StszPayload() {
  tav::test::Bytes p;
  tav::test::PutU32BE(p, 0);
  tav::test::PutU32BE(p, 0);
  tav::test::PutU32BE(p, kSamples);
  for (std::uint32_t i = 0; i < kSamples; ++i) tav::test::PutU32BE(p, 1000 + i * 37 % 90000);
  return p;
}

void BM_ParseStsz(benchmark::State& state) {
  const tav::test::Bytes payload = StszPayload();
  tav::MediaSummary summary;
  for (auto _ : state) {
    tav::StszRecord rec;
    tav::DecodeStsz(tav::ByteView(payload), tav::FourCC("avc1"), rec, summary);
    benchmark::DoNotOptimize(rec.sizes.data());
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_ParseStsz)->Unit(benchmark::kMillisecond);

void BM_ShowStsz(benchmark::State& state) {
  const tav::test::Bytes payload = StszPayload();
  tav::MediaSummary summary;
  tav::StszRecord rec;
  tav::DecodeStsz(tav::ByteView(payload), 0, rec, summary);
  tav::HeadlessToolkit ui;
  tav::Document doc(ui);
  for (auto _ : state) {
    doc.descriptionLines.clear();
    tav::ShowStszRecord(doc, rec);
    benchmark::DoNotOptimize(tav::bench::ReadAllLines(doc.descriptionLines));
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_ShowStsz)->Unit(benchmark::kMillisecond);

// Chunk offsets of a file near 4 GiB: ten-digit values, the longest lines.
void BM_ShowStco(benchmark::State& state) {
  tav::test::Bytes payload;
  tav::test::PutU32BE(payload, 0);
  tav::test::PutU32BE(payload, kSamples);
  for (std::uint32_t i = 0; i < kSamples; ++i) tav::test::PutU32BE(payload, 48 + i * 4200);
  tav::StcoRecord rec;
  tav::DecodeStco(tav::ByteView(payload), rec);
  tav::HeadlessToolkit ui;
  tav::Document doc(ui);
  for (auto _ : state) {
    doc.descriptionLines.clear();
    tav::ShowStcoRecord(doc, rec);
    benchmark::DoNotOptimize(tav::bench::ReadAllLines(doc.descriptionLines));
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_ShowStco)->Unit(benchmark::kMillisecond);

}  // namespace
