// The AVI chunk table: per container (the RIFF form and each list type), a
// row per chunk id it knows, naming the node the chunk gets, its parser and
// its display. Adding a chunk is its parser and display plus one row.
#pragma once

#include <cstdint>
#include <span>

#include "avi/parsers.h"

namespace tav {

class Document;

enum class NodeKind : std::uint8_t {
  kNone,
  kChunk,        // a node with table index 0
  kStreamChunk,  // a node whose table index is the stream number
  kIndexChunk,   // a node whose table index is the number of idx1 chunks before it
  kHeaderChunk,  // a node whose table index is its row among the chunks of its id (avi/tables.h)
};

using ParseFn = void (*)(Document&, const ChunkRef&);
// A display; `index` is the node's table index.
using ShowFn = void (*)(Document&, std::int32_t index);

struct ChunkRow {
  std::uint32_t id;
  NodeKind node;
  ParseFn parse;  // may be none
  ShowFn show;    // none: the header lines only
};

struct ContainerRules {
  std::span<const ChunkRow> children;
  NodeKind otherNode;     // for any id the table does not name
  bool emptyOtherHidden;  // an unnamed chunk of size 0 gets no node
};

enum class ListWalk : std::uint8_t { kChildren, kStream, kMovi };

// A list type the walk enters, and the display of its node.
struct ListRule {
  std::uint32_t listType;
  ListWalk walk;
  const ContainerRules* rules;  // none for movi, whose children come from the indexes
  ShowFn show;
};

// The children of a RIFF "AVI " or "AVIX" form.
const ContainerRules& RiffFormRules();
// The rule of a list type; none for a list the walk does not enter.
const ListRule* FindListRule(std::uint32_t listType);
// The row of a chunk id in a container; none when the container names no such chunk.
const ChunkRow* FindChunkRow(const ContainerRules& rules, std::uint32_t id);

}  // namespace tav
