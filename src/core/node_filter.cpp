/*
 * Turns the tree filter's text into a NodeFilter and finds the nodes it picks in a NodeTree.
 * ParseNodeFilter chooses the kind from the text's shape: an "offset:" prefix, text with no slash
 * (one type), or a path split at slashes. MatchNodes first marks the matching nodes, then walks up
 * from each match to mark its ancestors as shown. GlobMatch does every label comparison, ignoring
 * case.
 */
#include "core/node_filter.h"

#include <optional>
#include <unordered_map>

#include "core/node_info.h"
#include "core/node_tree.h"

namespace tav {
namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

// Example: "st*d" against "stsd". After "st", the star is saved with mark 2; 'd' fails against
// 's', so the star takes one more character (t = 3) and 'd' matches. Trailing stars then match the
// empty rest.
bool GlobMatch(std::string_view pattern, std::string_view text) {
  // The classic two-pointer match with one backtrack point per star.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && Lower(pattern[p]) == Lower(text[t])) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

NodeFilter ParseNodeFilter(std::string_view text) {
  NodeFilter f;
  text = Trim(text);
  if (text.empty()) return f;
  constexpr std::string_view kOffset = "offset:";
  // The prefix has no star, so GlobMatch is used here only as a case-blind comparison.
  if (text.size() >= kOffset.size() && GlobMatch(kOffset, text.substr(0, kOffset.size()))) {
    f.kind = NodeFilter::Kind::kOffset;
    // With current 0, "+n" gives n and "-n" is accepted only for 0.
    const auto at = ParseGoToOffset(Trim(text.substr(kOffset.size())), 0);
    f.valid = at.has_value();
    f.offset = at.value_or(0);
    return f;
  }
  if (text.find('/') == std::string_view::npos) {
    f.kind = NodeFilter::Kind::kType;
    f.segments.emplace_back(text);
    return f;
  }
  f.kind = NodeFilter::Kind::kPath;
  while (!text.empty() && text.front() == '/') text.remove_prefix(1);
  while (!text.empty()) {
    const std::size_t slash = text.find('/');
    f.segments.emplace_back(Trim(text.substr(0, slash)));
    if (slash == std::string_view::npos) break;
    text.remove_prefix(slash + 1);
  }
  return f;
}

NodeFilterResult MatchNodes(const NodeTree& tree, const NodeFilter& filter, int offsetNode) {
  NodeFilterResult r;
  const int count = tree.size();
  // Without a filter every node is shown; otherwise nothing is shown until a match is found.
  r.shown.assign(static_cast<std::size_t>(count), filter.kind == NodeFilter::Kind::kNone);
  if (count == 0) return r;
  r.shown[0] = true;
  if (filter.kind == NodeFilter::Kind::kNone || !filter.valid) {
    if (filter.kind == NodeFilter::Kind::kNone) r.matches = 0;
    return r;
  }
  std::vector<bool> match(static_cast<std::size_t>(count), false);
  if (filter.kind == NodeFilter::Kind::kOffset) {
    // The root is never counted as a match, even when it holds the byte.
    if (offsetNode > 0 && offsetNode < count) match[static_cast<std::size_t>(offsetNode)] = true;
  } else {
    // Which segments each type's label matches, worked out once per type.
    const std::size_t levels = filter.segments.size();
    std::unordered_map<std::uint64_t, std::vector<bool>> byKind;
    const auto segmentsOf = [&](int n) -> const std::vector<bool>& {
      const std::uint64_t kind = tree.kind(n);
      auto it = byKind.find(kind);
      if (it == byKind.end()) {
        const std::string label = tree.label(n);
        std::vector<bool> bits(levels);
        for (std::size_t s = 0; s < levels; ++s) bits[s] = GlobMatch(filter.segments[s], label);
        it = byKind.emplace(kind, std::move(bits)).first;
      }
      return it->second;
    };
    // For a path, prefix[n]: the node's path matches the first depth(n) segments.
    std::vector<bool> prefix;
    if (filter.kind == NodeFilter::Kind::kPath) prefix.assign(static_cast<std::size_t>(count), false);
    // Consecutive nodes of one kind reuse the cached bits without a hash lookup. The pointer stays
    // valid because unordered_map keeps references to its elements across rehashing.
    std::uint64_t lastKind = ~std::uint64_t{0};
    const std::vector<bool>* bits = nullptr;
    for (int n = 1; n < count; ++n) {
      const std::uint64_t kind = tree.kind(n);
      if (!bits || kind != lastKind) {
        bits = &segmentsOf(n);
        lastKind = kind;
      }
      if (filter.kind == NodeFilter::Kind::kType) {
        match[static_cast<std::size_t>(n)] = (*bits)[0];
        continue;
      }
      const int depth = tree.depth(n);
      // A node deeper than the pattern cannot match, and its prefix stays false, so its
      // descendants fail too.
      if (depth < 1 || static_cast<std::size_t>(depth) > levels) continue;
      const int parent = tree.parent(n);
      // The parent's prefix is already set because Build gives every parent a lower index than its
      // children.
      const bool above = depth == 1 || (parent > 0 && prefix[static_cast<std::size_t>(parent)]);
      const bool here = above && (*bits)[static_cast<std::size_t>(depth - 1)];
      prefix[static_cast<std::size_t>(n)] = here;
      match[static_cast<std::size_t>(n)] = here && static_cast<std::size_t>(depth) == levels;
    }
  }
  // Each match and its ancestors, each ancestor chain walked until a node
  // already shown.
  for (int n = count - 1; n > 0; --n) {
    if (!match[static_cast<std::size_t>(n)]) continue;
    ++r.matches;
    for (int a = n; a > 0 && !r.shown[static_cast<std::size_t>(a)]; a = tree.parent(a))
      r.shown[static_cast<std::size_t>(a)] = true;
  }
  return r;
}

}  // namespace tav
