// The sample table walk: one node per child of an stbl box.
#include "iso/stbl.h"

#include "core/document.h"
#include "iso/user_data.h"

namespace tav {
namespace {

// The sample description and the five sample tables get their rows here
// as their parsers arrive; until then they are plain nodes.
constexpr ChildRule kStblChildren[] = {
    {FourCC("udta"), UserDataChild},
};

}  // namespace

int WalkStbl(Document& doc, std::uint32_t offset, std::uint32_t size, std::uint32_t headerSize) {
  Iso(doc).currentEntry.entryType = 0;
  return WalkChildren(doc, offset, size, headerSize, kStblChildren);
}

}  // namespace tav
