// Movie, track and media headers (mvhd, tkhd, mdhd), the 1904 date text and
// the track width and height lines.
#pragma once

#include <cstdint>
#include <string>

#include "core/registry.h"
#include "iso/walk.h"

namespace tav {

class Document;

// Status 1 decoded, 0 a version that is not decoded, -1 the payload read failed.
int ParseMvhd(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
int ParseTkhd(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
int ParseMdhd(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);

void ShowMvhd(Document& doc, const IsoNodeEntry& node);
void ShowTkhd(Document& doc, const IsoNodeEntry& node);
void ShowMdhd(Document& doc, const IsoNodeEntry& node);

// Seconds since 1904-01-01 00:00:00 as locale date and time, then "\n   ".
std::string FormatDate1904(std::uint32_t seconds);
// "Video Width (%d): %-u (%#010X>>16)" of TrackWidth(), value >> 16 and value.
std::string FormatVideoWidth(const Document& doc, std::uint32_t value);
std::string FormatVideoHeight(const Document& doc, std::uint32_t value);
// The width and height held for the track being walked (whole pixels).
std::uint32_t TrackWidth(const Document& doc);
std::uint32_t TrackHeight(const Document& doc);

}  // namespace tav
