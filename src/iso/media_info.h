// Handler reference, media-information headers and data references
// (hdlr, vmhd, smhd, hmhd, dref, url ).
#pragma once

#include <cstdint>
#include <string>

#include "core/registry.h"
#include "iso/walk.h"

namespace tav {

class Document;

// Status 1 decoded, -1 the payload read failed. Each fills the row at its
// table's count.
int ParseHdlr(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
int ParseVmhd(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
int ParseSmhd(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
int ParseHmhd(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
// Decodes the box, then walks its data entries (status of that walk).
int ParseDref(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
int ParseUrl(Document& doc, std::uint32_t offset, std::uint32_t size,
             std::uint32_t headerSize = kBoxHeaderSize);

void ShowHdlr(Document& doc, const IsoNodeEntry& node);
void ShowVmhd(Document& doc, const IsoNodeEntry& node);
void ShowSmhd(Document& doc, const IsoNodeEntry& node);
void ShowHmhd(Document& doc, const IsoNodeEntry& node);
void ShowDref(Document& doc, const IsoNodeEntry& node);
void ShowUrl(Document& doc, const IsoNodeEntry& node);

// "Visual Media (vide)"; "UnKnown Type (text)" for a type the table lacks.
std::string HandlerTypeName(std::uint32_t handlerType);

}  // namespace tav
