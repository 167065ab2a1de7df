// Movie, track and media headers (mvhd, tkhd, mdhd), the 1904 date text and
// the track width and height lines.
#pragma once

#include <cstdint>
#include <string>

#include "core/registry.h"
#include "iso/boxes/field_list.h"
#include "iso/walk/walk.h"

namespace tav {

class Document;

// kDone decoded, kReadFailed the payload read failed. Versions 0 and 1 are
// decoded; any other version is read with the version 0 layout.
ParseStatus ParseMvhd(Document& doc, const FileSpan& box);
ParseStatus ParseTkhd(Document& doc, const FileSpan& box);
ParseStatus ParseMdhd(Document& doc, const FileSpan& box);

void ShowMvhd(Document& doc, const IsoNodeEntry& node);
void ShowTkhd(Document& doc, const IsoNodeEntry& node);
void ShowMdhd(Document& doc, const IsoNodeEntry& node);

// Seconds since 1904-01-01 00:00:00 as locale date and time, then "\n   ".
std::string FormatDate1904(std::uint64_t seconds);
// "Video Width (w): v (0X........>>16)": the track's width, value >> 16 and
// the raw value.
Shown FormatVideoWidth(std::uint32_t trackWidth, std::uint32_t value);
Shown FormatVideoHeight(std::uint32_t trackHeight, std::uint32_t value);

// elng: the extended language tag, a field list (iso/boxes/field_list.h).
extern const BoxLayout kElngLayout;
void DecodeElng(const ByteView& payload, FieldListRecord& rec);

}  // namespace tav
