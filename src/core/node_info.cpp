/*
 * Answers the window's questions about a single node of a Document. It clips registry spans to the
 * file, descends from the root to the node holding a byte, and parses Go to Offset text. It also
 * builds and resolves label paths, cycles through nodes of one kind, streams a span through a
 * sink, and formats bytes as hex.
 */
#include "core/node_info.h"

#include <algorithm>

#include "base/file_access.h"
#include "core/document.h"
#include "core/node_tree.h"

namespace tav {

FileSpan NodeBytes(const Document& doc, int n) {
  const std::uint64_t fileSize = doc.file.fileSize;
  // A span starting at or past the end keeps its offset with size 0. Otherwise the size is
  // clipped: with fileSize 100, offset 90 and size 20 give size 10.
  const auto cut = [&](FileOffset offset, std::uint64_t size, std::uint32_t header) {
    if (offset >= fileSize) return FileSpan{offset, 0, 0};
    return FileSpan{offset, std::min(size, fileSize - offset), header};
  };
  if (n < 0 || n >= doc.tree.size()) return {};
  if (n == 0) return {0, fileSize, 0};
  const auto i = static_cast<std::size_t>(n) - 1;
  // The AVI entries count only when there are no ISO entries, the same choice NodeTree makes.
  if (doc.registry.iso.empty() && i < doc.registry.avi.size()) {
    const FileSpan span = doc.registry.avi[i].span();
    return cut(span.offset, span.size, span.headerSize);
  }
  if (i < doc.registry.iso.size()) {
    const FileSpan span = doc.registry.iso[i].span();
    return cut(span.offset, span.size, span.headerSize);
  }
  return {};
}

int InnermostNodeAt(const Document& doc, FileOffset b) {
  if (b >= doc.file.fileSize || doc.tree.size() == 0) return -1;
  int node = 0;
  // Each step goes one level down; the depth bounds the steps.
  for (int depth = 0; depth < doc.tree.size(); ++depth) {
    const int count = doc.tree.childCount(node);
    int next = -1;
    for (int row = 0; row < count && next < 0; ++row) {
      const int child = doc.tree.child(node, row);
      const FileSpan span = NodeBytes(doc, child);
      // Comparing b - offset with size avoids the overflow that offset + size could cause.
      if (b >= span.offset && b - span.offset < span.size) next = child;
    }
    if (next < 0) break;
    node = next;
  }
  return node;
}

std::optional<FileOffset> ParseGoToOffset(std::string_view text, FileOffset current) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  int sign = 0;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    sign = text.front() == '+' ? 1 : -1;
    text.remove_prefix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  bool hex = false;
  // The prefix needs at least one digit after it, and the "h" suffix needs one before it. A lone
  // "h" stays as text and fails as a digit.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    hex = true;
    text.remove_prefix(2);
  } else if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H')) {
    hex = true;
    text.remove_suffix(1);
  }
  if (text.empty()) return std::nullopt;
  // Any letter A to F makes the whole number hexadecimal: "10" reads as 10, "1a" as 26.
  for (const char c : text)
    if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) hex = true;
  const unsigned base = hex ? 16 : 10;
  std::uint64_t v = 0;
  for (const char c : text) {
    unsigned d;
    if (c >= '0' && c <= '9') {
      d = static_cast<unsigned>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      d = static_cast<unsigned>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      d = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // v * base + d fits in 64 bits exactly when v <= (max - d) / base.
    if (v > (~std::uint64_t{0} - d) / base) return std::nullopt;  // past 2^64
    v = v * base + d;
  }
  if (sign > 0) {
    if (v > ~std::uint64_t{0} - current) return std::nullopt;
    return current + v;
  }
  if (sign < 0) {
    if (v > current) return std::nullopt;
    return current - v;
  }
  return v;
}

NodePath PathOf(const NodeTree& tree, int n) {
  NodePath path;
  if (n <= 0 || n >= tree.size()) return path;
  for (int node = n; node > 0; node = tree.parent(node)) {
    const int parent = tree.parent(node);
    const std::uint64_t kind = tree.kind(node);
    int index = 0;
    // The index counts only the earlier siblings whose kind equals this node's.
    for (int r = 0, row = tree.row(node); r < row; ++r)
      if (tree.kind(tree.child(parent, r)) == kind) ++index;
    path.push_back({tree.label(node), index});
  }
  std::reverse(path.begin(), path.end());
  return path;
}

int NodeAtPath(const NodeTree& tree, const NodePath& path) {
  if (tree.size() == 0) return -1;
  int node = 0;
  for (const NodeStep& step : path) {
    int seen = 0;
    int found = -1;
    const int count = tree.childCount(node);
    for (int r = 0; r < count && found < 0; ++r) {
      const int child = tree.child(node, r);
      // seen counts only children whose label equals the step's, so step.index picks the nth of
      // them.
      if (tree.label(child) == step.label && seen++ == step.index) found = child;
    }
    if (found < 0) break;
    node = found;
  }
  return node;
}

std::string PathText(const NodePath& path) {
  std::string text;
  for (const NodeStep& step : path) {
    if (!text.empty()) text += '/';
    text += step.label;
    if (step.index != 0) text += "[" + std::to_string(step.index) + "]";
  }
  return text;
}

int NextNodeOfType(const NodeTree& tree, int n, bool forward) {
  const int count = tree.size();
  if (n <= 0 || n >= count) return -1;
  const std::uint64_t kind = tree.kind(n);
  // The root (node 0) has no type: the walk round skips it.
  for (int step = 1; step < count; ++step) {
    const int others = count - 1;
    // Positions run over nodes 1 to count - 1. Backward from n = 1 with count 5 gives (0 - 1) % 4
    // = -1, corrected to 3, so m = 4.
    const int m =
        forward ? 1 + (n - 1 + step) % others : 1 + ((n - 1 - step) % others + others) % others;
    if (tree.kind(m) == kind) return m;
  }
  // Every other node was checked, so n is the only one of its kind.
  return n;
}

std::string ReadFileSpan(const std::string& fileName, const FileSpan& span,
                         const std::function<bool(std::span<const std::uint8_t>)>& sink,
                         std::uint32_t blockSize) {
  FileHandle handle = OpenFileHandle(fileName);
  if (!handle.valid()) {
    std::string why = FileOpenError(fileName);
    return why.empty() ? "could not be opened" : why;
  }
  // A block size of 0 is raised to 1 so that every read asks for at least one byte.
  blockSize = std::max<std::uint32_t>(blockSize, 1);
  ScratchBuffer scratch(blockSize);
  std::uint64_t done = 0;
  while (done < span.size) {
    const auto want =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(blockSize, span.size - done));
    const ByteView bytes = ReadView(handle, scratch, want, AddOffset(span.offset, done));
    if (bytes.empty()) return "the file ends before the node does";
    // A sink that stops the read is not an error, so the result is empty.
    if (!sink(bytes.bytes())) return {};
    done += bytes.size();
  }
  return {};
}

void AppendHexBytes(std::string& out, std::span<const std::uint8_t> bytes,
                    std::uint64_t bytesBefore) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out.reserve(out.size() + 3 * bytes.size());
  for (const std::uint8_t b : bytes) {
    // bytesBefore continues the count from earlier calls: every byte except the very first gets a
    // separator, and it is a newline when 16 bytes came before, as with bytesBefore 16 at the
    // start of a call.
    if (bytesBefore != 0) out += bytesBefore % 16 == 0 ? '\n' : ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
    ++bytesBefore;
  }
}

}  // namespace tav
