#include "iso/links.h"

#include <string_view>

#include "base/bytes.h"
#include "core/document.h"

namespace tav {
namespace {

enum class Base : std::uint8_t {
  kFile,         // the value is a position in the file
  kBeforeBoxEnd  // the value counts back from the end of the box (mfro: mfra's size)
};

struct LinkRow {
  std::uint32_t type;
  std::string_view field;  // the field's name (docs/field-names.md)
  Base base;
};

constexpr LinkRow kLinkRows[] = {
    {FourCC("stco"), "chunk", Base::kFile},
    {FourCC("co64"), "chunk", Base::kFile},
    {FourCC("tfhd"), "baseDataOffset", Base::kFile},
    {FourCC("tfra"), "moofOffset", Base::kFile},
    {FourCC("mfro"), "size", Base::kBeforeBoxEnd},
};

}  // namespace

std::optional<FileOffset> IsoLinkTarget(const Document& doc, int n, const TypedField& field) {
  if (field.value.kind != FieldValue::Kind::kUnsigned || n <= 0) return std::nullopt;
  const IsoNodeEntry box = LookupBoxNode(doc, n);
  for (const LinkRow& row : kLinkRows) {
    if (row.type != box.type || row.field != field.name) continue;
    FileOffset target = field.value.u;
    if (row.base == Base::kBeforeBoxEnd) {
      const FileOffset end = AddOffset(box.offset, box.size);
      if (field.value.u > end) return std::nullopt;
      target = end - field.value.u;
    }
    if (target >= doc.file.fileSize) return std::nullopt;
    return target;
  }
  return std::nullopt;
}

}  // namespace tav
