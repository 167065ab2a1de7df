// The records of today's codecs' sample entries and of their
// configuration boxes, kept in the ISO tables (iso/tables.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "iso/boxes/codec_facts.h"
#include "iso/boxes/field_list.h"
#include "iso/walk/record_table.h"
#include "iso/boxes/sample_entries.h"

namespace tav {

struct CodecVisualRecord {
  BoxRef box;
  VisualEntryFields fields;
};

struct CodecAudioRecord {
  BoxRef box;
  AudioEntryFields fields;
  FieldListRecord sound;  // the QuickTime version 1 and 2 fields, when the entry has them
};

using CodecVisualTable = RecordTable<CodecVisualRecord>;
using CodecAudioTable = RecordTable<CodecAudioRecord>;
// Every configuration box of these entries and every box riding along in
// a visual or audio entry: one row each, its own field list.
using CodecBoxTable = RecordTable<FieldListRecord>;

// The entry's codec name (iso/sample_entry_types.h) with the profile and
// level the configuration gave:
// "HEVC Main, level 3.0".
std::string CodecSummaryName(std::uint32_t entryType, const CodecFacts& facts);

}  // namespace tav
