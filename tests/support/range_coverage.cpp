/*
 * Selects each tree node from 1 upward, tallies its description lines under the node's label, and
 * counts byte ranges that fall outside the node's bytes from NodeBytes.
 */
#include "support/range_coverage.h"

#include <algorithm>

#include "core/document.h"

namespace tav::test {
ByteRange NodeBytes(const Session& s, int n) {
  if (!s.doc.registry.iso.empty()) {
    const IsoNodeEntry e = LookupBoxNode(s.doc, n);
    return {e.offset, e.size};
  }
  const AviNodeEntry e = LookupChunkNode(s.doc, n);
  // The AVI chunk size excludes the 8-byte id and size header, so it is added after widening to 64
  // bits.
  return {e.offset, std::uint64_t{e.size} + 8};
}

void AddRangeCoverage(Session& s, std::map<std::string, RangeCoverage>& byType) {
  const int count = s.ui.TreeNodeCount();
  s.doc.descriptionLines.keepFields(true);
  for (int n = 1; n < count; ++n) {
    s.Select(n);
    RangeCoverage& c = byType[s.ui.tree[static_cast<std::size_t>(n)].label];
    ++c.nodes;
    c.valueLines += s.ui.descriptionValueLines;
    const ByteRange node = NodeBytes(s, n);
    for (const ByteRange& r : s.ui.descriptionRanges) {
      if (r.empty()) continue;
      ++c.rangedLines;
      // Subtracts instead of adding r.offset + r.size, avoiding overflow; node {100,20}: range
      // {110,10} fits, {115,10} does not.
      const bool inside = r.offset >= node.offset && r.size <= node.size &&
                          r.offset - node.offset <= node.size - r.size;
      if (!inside) ++c.outside;
    }
    for (const TypedField& f : s.ui.descriptionFields)
      if (!f.value.empty()) ++c.typedLines;
  }
}

}  // namespace tav::test
