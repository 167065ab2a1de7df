// What the window asks about a tree node beyond its label: the bytes it
// covers in the file, its path of types and indexes (by which a reload finds
// the same node in the file as rewritten), and the next node of its type.
// Nothing here builds text for more than one node.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <span>
#include <string>
#include <vector>

#include "base/file_span.h"

namespace tav {

class Document;
class NodeTree;

// The node's bytes: an ISO box whole, an AVI chunk or list with its 8-byte
// header (the pad byte after an odd payload is not part of it); the root
// covers the whole file. Cut at the end of the file; empty for a node that
// is not in the tree.
FileSpan NodeBytes(const Document& doc, int n);

// The innermost node whose bytes hold byte b (the root for a byte no box or
// chunk holds; -1 past the end of the file). Where children overlap (a
// damaged file), the first that holds the byte is followed.
int InnermostNodeAt(const Document& doc, FileOffset b);

// What Go to Offset takes: a number, hexadecimal with "0x" (or with a
// digit A to F, or an "h" at its end), else decimal; with "+" or "-" in
// front, relative to `current`. Nothing for any other text or a position
// before the start of the file or past 2^64.
std::optional<FileOffset> ParseGoToOffset(std::string_view text, FileOffset current);

// One step of a path: the label of a node ("trak", "LIST strl") and how
// many earlier siblings carry the same label.
struct NodeStep {
  std::string label;
  int index = 0;
  bool operator==(const NodeStep&) const = default;
};
using NodePath = std::vector<NodeStep>;

// The steps from the root down to n (empty for the root or a node not in
// the tree).
NodePath PathOf(const NodeTree& tree, int n);
// The node at the path; where a step is missing, the deepest node reached
// (so the root when the first step is missing).
int NodeAtPath(const NodeTree& tree, const NodePath& path);
// "moov/trak[1]/mdia": an index only where it is not 0.
std::string PathText(const NodePath& path);

// The next node after n (forward) or before it, wrapping round the tree,
// whose type (and list type) is n's; n itself when it is the only one, -1
// for the root or a node not in the tree.
int NextNodeOfType(const NodeTree& tree, int n, bool forward);

// Reads span of the file named fileName in blocks of at most blockSize
// bytes and hands each block to sink, in order; a sink returning false
// stops the read. Returns the system's reason when the file cannot be
// opened or a read fails or ends early, else an empty string.
std::string ReadFileSpan(const std::string& fileName, const FileSpan& span,
                         const std::function<bool(std::span<const std::uint8_t>)>& sink,
                         std::uint32_t blockSize = 1 << 20);

// Bytes as hexadecimal pairs, sixteen to a line: "00 01 ... 0F\n10 ...".
// Appends to out.
void AppendHexBytes(std::string& out, std::span<const std::uint8_t> bytes,
                    std::uint64_t bytesBefore);

}  // namespace tav
