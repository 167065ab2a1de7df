// The ISO display dispatch and the lines every box display starts with.
#pragma once

#include <cstdint>

#include "core/registry.h"
#include "iso/tables.h"

namespace tav {

class Document;

// A box display: appends the box's own lines for the selected node, reading
// its record at the node's table index where its type keeps a table.
using IsoDisplay = void (*)(Document& doc, const IsoNodeEntry& node);

inline constexpr const char* kSeparatorLine = "----------------------------------------";

// "Start offset : ", "Box Size : ", "Box Type : ".
void ShowBoxHeader(Document& doc, FileOffset offset, std::uint64_t size, std::uint32_t type);
// "version  : ", "flags    : ".
void ShowVersionFlags(Document& doc, VersionFlags versionFlags);
// "   Language0  : " to "   Language2  : " with the three letter codes.
void ShowLanguageLetters(Document& doc, PackedLanguage language);

// The display of a node's box, by its type and its container's type;
// nullptr for boxes that show the header lines only.
IsoDisplay FindIsoDisplay(const Document& doc, const IsoNodeEntry& node);

}  // namespace tav
