// Handler reference, media-information headers and data references
// (hdlr, vmhd, smhd, hmhd, dref, url ).
#pragma once

#include <cstdint>
#include <string>

#include "core/registry.h"
#include "output/field.h"
#include "iso/walk/walk.h"

namespace tav {

class Document;

// kDone decoded, kReadFailed the payload read failed. Each fills the row at its
// table's count.
// A urn entry of a data reference: a node carrying the url table's count.
void UrnChild(Document& doc, const BoxHeader& child, int parent);
ParseStatus ParseHdlr(Document& doc, const FileSpan& box);
ParseStatus ParseVmhd(Document& doc, const FileSpan& box);
ParseStatus ParseSmhd(Document& doc, const FileSpan& box);
ParseStatus ParseHmhd(Document& doc, const FileSpan& box);
// Decodes the box, then walks its data entries (status of that walk).
ParseStatus ParseDref(Document& doc, const FileSpan& box);
ParseStatus ParseUrl(Document& doc, const FileSpan& box);

void ShowHdlr(Document& doc, const IsoNodeEntry& node);
void ShowVmhd(Document& doc, const IsoNodeEntry& node);
void ShowSmhd(Document& doc, const IsoNodeEntry& node);
void ShowHmhd(Document& doc, const IsoNodeEntry& node);
void ShowDref(Document& doc, const IsoNodeEntry& node);
void ShowUrl(Document& doc, const IsoNodeEntry& node);

// "Visual Media (vide)"; "UnKnown Type (text)" for a type the table lacks.
Shown HandlerTypeName(std::uint32_t handlerType);

}  // namespace tav
