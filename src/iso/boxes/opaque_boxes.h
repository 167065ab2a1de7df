// Boxes whose contents are someone else's: uuid boxes (the XMP packet and
// the spherical video metadata named, their XML shown as text) and the
// padding boxes free, skip and wide. Their payloads may be megabytes: the
// first 64 KiB are read and listed, as a field list with its layout.
#pragma once

#include "iso/boxes/field_list.h"
#include "iso/walk/walk.h"

namespace tav {

extern const BoxLayout kUuidLayout;
extern const BoxLayout kPaddingLayout;

void DecodeUuid(const ByteView& payload, FieldListRecord& rec);
void DecodePadding(const ByteView& payload, FieldListRecord& rec);

// Decodes the first 64 KiB of the box's payload into a row of the box table.
ParseStatus ParseCappedUuid(Document& doc, const FileSpan& box);
ParseStatus ParseCappedPadding(Document& doc, const FileSpan& box);

}  // namespace tav
