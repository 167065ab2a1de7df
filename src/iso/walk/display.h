// The ISO display dispatch and the lines every box display starts with.
#pragma once

#include <cstdint>

#include "core/registry.h"
#include "iso/walk/tables.h"

namespace tav {

class Document;

// A box display: appends the box's own lines for the selected node, reading
// its record at the node's table index where its type keeps a table.
using IsoDisplay = void (*)(Document& doc, const IsoNodeEntry& node);

inline constexpr const char* kSeparatorLine = "----------------------------------------";

// "Start offset : ", "Box Size : ", "Box Type : ".
void ShowBoxHeader(Document& doc, FileOffset offset, std::uint64_t size, std::uint32_t type,
                   std::uint32_t headerSize);
// "version  : ", "flags    : ": the full box word at the payload's start.
void ShowVersionFlags(Document& doc, VersionFlags versionFlags);
// "   Language0  : " to "   Language2  : " with the three letter codes of
// the 16-bit language field at payload position `at`.
void ShowLanguageLetters(Document& doc, PackedLanguage language, std::uint64_t at);

// The display of a node's box, by its type and its container's type;
// nullptr for boxes that show the header lines only.
IsoDisplay FindIsoDisplay(const Document& doc, const IsoNodeEntry& node);

}  // namespace tav
