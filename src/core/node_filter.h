// The tree filter: a type ("trun", "LIST strl", "st*"), a path of types
// from the top ("moov/trak/*/stsd/*", a "*" standing for any part of a
// label), or a byte ("offset:0x1234", the innermost node holding it). The
// nodes that match are shown with their ancestors; the rest are hidden.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_span.h"

namespace tav {

class NodeTree;

struct NodeFilter {
  enum class Kind { kNone, kType, kPath, kOffset };
  Kind kind = Kind::kNone;
  std::vector<std::string> segments;  // kType: one; kPath: one per level
  FileOffset offset = 0;              // kOffset
  bool valid = true;                  // false: "offset:" with no number
};

// Case is ignored; blanks around the text are dropped. An empty text
// filters nothing (kNone).
NodeFilter ParseNodeFilter(std::string_view text);

struct NodeFilterResult {
  std::vector<bool> shown;  // by node: a match or an ancestor of one (the root always)
  std::size_t matches = 0;
};

// The nodes of `tree` the filter matches. For kOffset the caller names the
// node holding the byte (offsetNode; -1 for none). One pass over the
// nodes; each distinct type's label is compared once.
NodeFilterResult MatchNodes(const NodeTree& tree, const NodeFilter& filter, int offsetNode = -1);

// "*" matches any run of characters; case ignored.
bool GlobMatch(std::string_view pattern, std::string_view text);

}  // namespace tav
