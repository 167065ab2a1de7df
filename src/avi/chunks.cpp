#include "avi/chunks.h"

#include <algorithm>
#include <iterator>

#include "avi/display.h"
#include "base/bytes.h"

namespace tav {
namespace {

constexpr ChunkRow kRiffFormChildren[] = {
    {FourCC("JUNK"), NodeKind::kChunk, nullptr, nullptr},
    {FourCC("idx1"), NodeKind::kIndexChunk, ParseIdx1, ShowIdx1},
};
constexpr ChunkRow kHdrlChildren[] = {
    {FourCC("avih"), NodeKind::kHeaderChunk, ParseAvih, ShowAvih},
};
constexpr ChunkRow kStrlChildren[] = {
    {FourCC("strh"), NodeKind::kStreamChunk, ParseStrh, ShowStrh},
    {FourCC("strf"), NodeKind::kStreamChunk, ParseStrf, ShowStrf},
    {FourCC("strd"), NodeKind::kStreamChunk, nullptr, ShowStrdBanner},
    {FourCC("strn"), NodeKind::kStreamChunk, ParseStrn, ShowStrn},
    {FourCC("indx"), NodeKind::kStreamChunk, ParseIndx, ShowIndx},
};
constexpr ChunkRow kOdmlChildren[] = {
    {FourCC("dmlh"), NodeKind::kHeaderChunk, ParseDmlh, ShowDmlh},
};
constexpr ChunkRow kInfoChildren[] = {
    {FourCC("ISFT"), NodeKind::kHeaderChunk, ParseIsft, ShowIsft},
};

constexpr ContainerRules kRiffForm{kRiffFormChildren, NodeKind::kChunk, true};
constexpr ContainerRules kHdrl{kHdrlChildren, NodeKind::kNone, false};
constexpr ContainerRules kStrl{kStrlChildren, NodeKind::kChunk, false};
constexpr ContainerRules kOdml{kOdmlChildren, NodeKind::kChunk, false};
constexpr ContainerRules kInfo{kInfoChildren, NodeKind::kChunk, false};

constexpr ListRule kListRules[] = {
    {FourCC("hdrl"), ListWalk::kChildren, &kHdrl, ShowHdrlBanner},
    {FourCC("strl"), ListWalk::kStream, &kStrl, ShowStrlBanner},
    {FourCC("odml"), ListWalk::kChildren, &kOdml, ShowOdmlBanner},
    {FourCC("INFO"), ListWalk::kChildren, &kInfo, ShowInfoBanner},
    {FourCC("movi"), ListWalk::kMovi, nullptr, ShowMoviBanner},
};

}  // namespace

const ContainerRules& RiffFormRules() {
  return kRiffForm;
}

const ListRule* FindListRule(std::uint32_t listType) {
  const auto it = std::find_if(std::begin(kListRules), std::end(kListRules),
                               [&](const ListRule& r) { return r.listType == listType; });
  return it == std::end(kListRules) ? nullptr : &*it;
}

const ChunkRow* FindChunkRow(const ContainerRules& rules, std::uint32_t id) {
  const auto it = std::find_if(rules.children.begin(), rules.children.end(),
                               [&](const ChunkRow& r) { return r.id == id; });
  return it == rules.children.end() ? nullptr : &*it;
}

}  // namespace tav
