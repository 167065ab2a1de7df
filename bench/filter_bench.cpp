// The tree filter over a tree of 1,000,000 nodes (a fragmented file's
// shape: moof, traf, tfhd, tfdt, trun, mdat per fragment): a type, a path
// and no match at all.
#include <benchmark/benchmark.h>

#include "core/node_filter.h"
#include "core/node_tree.h"
#include "core/registry.h"

namespace {

std::uint32_t Type(const char* t) {
  return static_cast<std::uint32_t>(t[0]) << 24 | static_cast<std::uint32_t>(t[1]) << 16 |
         static_cast<std::uint32_t>(t[2]) << 8 | static_cast<std::uint32_t>(t[3]);
}

const tav::NodeTree& MillionNodes() {
  static tav::NodeRegistry registry;
  static tav::NodeTree tree;
  if (tree.size() == 0) {
    // Nodes are numbered from 1 as they are added; 6 a fragment.
    std::int32_t n = 0;
    tav::FileOffset at = 0;
    while (n + 6 <= 1000000) {
      const std::int32_t moof = ++n;
      registry.iso.push_back({at, 100, Type("moof"), 0, 0, 8});
      const std::int32_t traf = ++n;
      registry.iso.push_back({at + 8, 92, Type("traf"), 0, moof, 8});
      for (const char* t : {"tfhd", "tfdt", "trun"}) {
        ++n;
        registry.iso.push_back({at + 16, 20, Type(t), 0, traf, 8});
      }
      ++n;
      registry.iso.push_back({at + 100, 1000, Type("mdat"), 0, 0, 8});
      at += 1100;
    }
    tree.Build(registry, "fragments.mp4");
  }
  return tree;
}

void Filter(benchmark::State& state, const char* text) {
  const tav::NodeTree& tree = MillionNodes();
  const tav::NodeFilter filter = tav::ParseNodeFilter(text);
  std::size_t matches = 0;
  for (auto _ : state) {
    const tav::NodeFilterResult r = tav::MatchNodes(tree, filter);
    matches = r.matches;
    benchmark::DoNotOptimize(r.shown.size());
  }
  state.counters["nodes"] = tree.size();
  state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK_CAPTURE(Filter, type, "trun")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Filter, path, "moof/traf/t*")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Filter, none, "sidx")->Unit(benchmark::kMillisecond);

}  // namespace
