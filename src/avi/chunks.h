// The AVI chunk table: one row per chunk id the program knows, naming the
// container it sits in (a list type, or the RIFF form), the node it gets,
// its parser, its display and the payload its decoded fields need (what
// the checks measure it against). Adding a chunk is its parser and display
// plus one row.
#pragma once

#include <cstdint>

#include "avi/parsers.h"
#include "base/bytes.h"
#include "core/registry.h"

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

// The payload bytes a chunk's decoded fields need, and whether entries
// counted in them follow (present: the payload bytes there are).
struct ChunkNeed {
  std::uint64_t bytes = 0;  // 0: no fixed layout
  bool entries = false;
};
using NeedFn = ChunkNeed (*)(const Document& doc, const AviNodeEntry& chunk, std::uint64_t present);

// The container of the chunks of a RIFF "AVI " or "AVIX" form.
inline constexpr std::uint32_t kRiffForm = FourCC("RIFF");

struct ChunkRow {
  std::uint32_t id;
  std::uint32_t in;  // its container: a list type, or kRiffForm
  NodeKind node;
  ParseFn parse;            // may be none
  ShowFn show;              // none: the header lines only
  std::uint32_t fixed = 0;  // the payload bytes of its fields; 0: none
  NeedFn need = nullptr;    // where they depend on the chunk: in place of `fixed`
};

// What a container does with the chunks no row names.
struct ContainerRules {
  std::uint32_t id;       // the rows' `in`
  NodeKind otherNode;     // for any id no row names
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
// The row of a chunk id in a container (a list type or kRiffForm); none
// when no row names it there.
const ChunkRow* FindChunkRow(std::uint32_t container, std::uint32_t id);
// The container of the chunks in a RIFF or LIST node.
std::uint32_t ContainerOf(const AviNodeEntry& node);
// The payload bytes a chunk's fields need by its row; 0 for none.
ChunkNeed NeededPayload(const Document& doc, const AviNodeEntry& chunk, const ChunkRow& row,
                        std::uint64_t present);

}  // namespace tav
