// A track run of 1,000,000 entries (sizes and flags), listed as selecting
// its node lists it: each line read once, as the command line prints them
// (items per second are entries per second, as for BM_ShowStsz; a run's
// entry makes three lines, a heading and its two fields).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/document.h"
#include "core/headless.h"
#include "iso/boxes/fragments.h"
#include "iso/boxes/sample_tables.h"
#include "iso/walk/tables.h"
#include "read_lines.h"
#include "support/builders.h"
#include "support/iso_builders.h"
#include "support/iso_fragments.h"

namespace {

constexpr std::uint32_t kEntries = 1000000;

// A file whose one fragment holds the run: sizes and flags, or durations
// and sizes (the shape of an stts entry: a heading and two numbers).
std::string WriteRunFile(std::uint32_t fields) {
  namespace t = tav::test;
  t::TrunFields trun{.flags = fields};
  trun.entries.reserve(kEntries);
  for (std::uint32_t i = 0; i < kEntries; ++i)
    trun.entries.push_back(
        {512 + i % 3, 1000 + i * 37 % 90000, i % 25 == 0 ? 0x02000000u : 0x01010000u, 0});
  const t::Bytes file = t::Concat(
      {t::Ftyp("iso6", 0, {"iso6"}),
       t::Box("moov", {t::Mvhd(1000, 0, 2), t::Box("mvex", {t::Trex(1, 512, 0, 0)})}),
       t::Box("moof", {t::Mfhd(1), t::Box("traf", {t::Tfhd({.trackId = 1}), t::Trun(trun)})})});
  const auto path = std::filesystem::temp_directory_path() / "tavrelin-bench-trun.mp4";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return path.string();
}

// Argument: the run's entry fields (0x600 sizes and flags, 0x300 durations and sizes).
void BM_ShowTrun(benchmark::State& state) {
  const std::string path = WriteRunFile(static_cast<std::uint32_t>(state.range(0)));
  tav::HeadlessToolkit ui;
  tav::Document doc(ui);
  tav::OpenFile(doc, path);
  int node = 0;
  for (int n = 1; n <= doc.file.nodeCount; ++n)
    if (tav::LookupBoxNode(doc, n).type == tav::FourCC("trun")) node = n;
  if (node == 0) {
    state.SkipWithError("no trun");
    return;
  }
  const tav::IsoNodeEntry entry = tav::LookupBoxNode(doc, node);
  for (auto _ : state) {
    doc.descriptionLines.clear();
    tav::ShowTrun(doc, entry);
    benchmark::DoNotOptimize(tav::bench::ReadAllLines(doc.descriptionLines));
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  std::filesystem::remove(path);
}
BENCHMARK(BM_ShowTrun)->Arg(0x600)->Arg(0x300)->Unit(benchmark::kMillisecond);

// For comparison, a time-to-sample table of 1,000,000 entries: the same
// three lines per entry as a run of durations and sizes.
void BM_ShowStts(benchmark::State& state) {
  tav::test::Bytes payload;
  tav::test::PutU32BE(payload, 0);
  tav::test::PutU32BE(payload, kEntries);
  for (std::uint32_t i = 0; i < kEntries; ++i) {
    tav::test::PutU32BE(payload, 1 + i % 2);
    tav::test::PutU32BE(payload, 1000 + i * 37 % 90000);
  }
  tav::SttsRecord rec;
  tav::DecodeStts(tav::TablePayload(tav::ByteView(payload)), rec);
  tav::HeadlessToolkit ui;
  tav::Document doc(ui);
  for (auto _ : state) {
    doc.descriptionLines.clear();
    tav::ShowSttsRecord(doc, rec);
    benchmark::DoNotOptimize(tav::bench::ReadAllLines(doc.descriptionLines));
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ShowStts)->Unit(benchmark::kMillisecond);

}  // namespace
