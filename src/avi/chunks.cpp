#include "avi/chunks.h"

#include <algorithm>
#include <iterator>

#include "avi/avi.h"
#include "avi/display.h"
#include "avi/tables.h"
#include "core/document.h"

namespace tav {
namespace {

constexpr std::uint32_t F(const char (&s)[5]) {
  return FourCC(s);
}

// strf: a bitmap header (40 bytes) in a video stream, a wave format (16)
// in an audio stream; its strh says which.
ChunkNeed StrfNeed(const Document& doc, const AviNodeEntry& chunk, std::uint64_t) {
  const std::uint32_t type = StrhAt(*doc.avi, chunk.tableIndex).fccType;
  return {type == F("vids") ? 40u : type == F("auds") ? 16u : 0u, false};
}

// indx: a 24-byte header, then the entries in use, wLongsPerEntry words each.
ChunkNeed IndxNeed(const Document& doc, const AviNodeEntry& chunk, std::uint64_t present) {
  if (present < 24) return {24, false};
  const IndxRecord& r = IndxAt(*doc.avi, chunk.tableIndex);
  return {24 + std::uint64_t{r.nEntriesInUse} * 4 * r.wLongsPerEntry, r.nEntriesInUse > 0};
}

// {id, container, node, parser, display, fixed payload, or what works it out}
// clang-format off
constexpr ChunkRow kChunkRows[] = {
    {F("JUNK"), kRiffForm, NodeKind::kChunk, nullptr, nullptr},
    {F("idx1"), kRiffForm, NodeKind::kIndexChunk, ParseIdx1, ShowIdx1},
    {F("avih"), F("hdrl"), NodeKind::kHeaderChunk, ParseAvih, ShowAvih, 56},
    {F("IDIT"), F("hdrl"), NodeKind::kHeaderChunk, ParseHdrlText, ShowIdit},
    {F("ISMP"), F("hdrl"), NodeKind::kHeaderChunk, ParseHdrlText, ShowIsmp},
    {F("strh"), F("strl"), NodeKind::kStreamChunk, ParseStrh, ShowStrh, 48},
    {F("strf"), F("strl"), NodeKind::kStreamChunk, ParseStrf, ShowStrf, 0, StrfNeed},
    {F("strd"), F("strl"), NodeKind::kStreamChunk, nullptr, ShowStrdBanner},
    {F("strn"), F("strl"), NodeKind::kStreamChunk, ParseStrn, ShowStrn},
    {F("indx"), F("strl"), NodeKind::kStreamChunk, ParseIndx, ShowIndx, 0, IndxNeed},
    {F("dmlh"), F("odml"), NodeKind::kHeaderChunk, ParseDmlh, ShowDmlh, 4},
    {F("ISFT"), F("INFO"), NodeKind::kHeaderChunk, ParseIsft, ShowIsft},
    // Every standard index chunk, "ix00" to "ix99": the walk adds them.
    {F("ix##"), F("movi"), NodeKind::kChunk, nullptr, ShowIx},
};
// clang-format on

constexpr ContainerRules kRiffFormRules{kRiffForm, NodeKind::kChunk, true};
// Every chunk of hdrl is a node: the JUNK that muxers reserve there too.
constexpr ContainerRules kHdrl{F("hdrl"), NodeKind::kChunk, false};
constexpr ContainerRules kStrl{F("strl"), NodeKind::kChunk, false};
constexpr ContainerRules kOdml{F("odml"), NodeKind::kChunk, false};
constexpr ContainerRules kInfo{F("INFO"), NodeKind::kChunk, false};

constexpr ListRule kListRules[] = {
    {F("hdrl"), ListWalk::kChildren, &kHdrl, ShowHdrlBanner},
    {F("strl"), ListWalk::kStream, &kStrl, ShowStrlBanner},
    {F("odml"), ListWalk::kChildren, &kOdml, ShowOdmlBanner},
    {F("INFO"), ListWalk::kChildren, &kInfo, ShowInfoBanner},
    {F("movi"), ListWalk::kMovi, nullptr, ShowMoviBanner},
};

}  // namespace

const ContainerRules& RiffFormRules() {
  return kRiffFormRules;
}

const ListRule* FindListRule(std::uint32_t listType) {
  const auto it = std::find_if(std::begin(kListRules), std::end(kListRules),
                               [&](const ListRule& r) { return r.listType == listType; });
  return it == std::end(kListRules) ? nullptr : &*it;
}

const ChunkRow* FindChunkRow(std::uint32_t container, std::uint32_t id) {
  // The index chunks of all streams share one row.
  const std::uint32_t c = id >> 8 & 0xFF, d = id & 0xFF;
  if ((id >> 16) == ('i' << 8 | 'x') && c >= '0' && c <= '9' && d >= '0' && d <= '9')
    id = F("ix##");
  const auto it = std::find_if(std::begin(kChunkRows), std::end(kChunkRows),
                               [&](const ChunkRow& r) { return r.id == id && r.in == container; });
  return it == std::end(kChunkRows) ? nullptr : &*it;
}

std::uint32_t ContainerOf(const AviNodeEntry& node) {
  return node.type == F("RIFF") ? kRiffForm : node.listType;
}

ChunkNeed NeededPayload(const Document& doc, const AviNodeEntry& chunk, const ChunkRow& row,
                        std::uint64_t present) {
  return row.need ? row.need(doc, chunk, present) : ChunkNeed{row.fixed, false};
}

}  // namespace tav
