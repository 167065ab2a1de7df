// The ISO display dispatch: header lines, separator, the box's own lines
// and the dump of its bytes.
#include "iso/display.h"

#include "core/document.h"
#include "core/hexdump.h"
#include "iso/headers.h"
#include "iso/iso.h"
#include "iso/media_info.h"
#include "iso/object_descriptors.h"
#include "iso/stbl.h"
#include "iso/user_data.h"
#include "iso/walk.h"
#include "output/format.h"

namespace tav {
namespace {

struct DisplayRule {
  std::uint32_t type;
  IsoDisplay display;
};

// Containers (moov, trak, mdia, minf, dinf, stbl, edts, mvex, tref, udta),
// mdat, free, hint and every type not named here show the header lines only.
// clang-format off
constexpr DisplayRule kIsoDisplays[] = {
    {FourCC("ftyp"), ShowFtyp},
    {FourCC("mvhd"), ShowMvhd},
    {FourCC("tkhd"), ShowTkhd},
    {FourCC("mdhd"), ShowMdhd},
    {FourCC("hdlr"), ShowHdlr},
    {FourCC("vmhd"), ShowVmhd},
    {FourCC("smhd"), ShowSmhd},
    {FourCC("hmhd"), ShowHmhd},
    {FourCC("dref"), ShowDref},
    {FourCC("url "), ShowUrl},
    {FourCC("albm"), ShowUdtaItem},
    {FourCC("auth"), ShowUdtaItem},
    {FourCC("cprt"), ShowUdtaItem},
    {FourCC("dscp"), ShowUdtaItem},
    {FourCC("gnre"), ShowUdtaItem},
    {FourCC("perf"), ShowUdtaItem},
    {FourCC("titl"), ShowUdtaItem},
    {FourCC("iods"), ShowIods},
    {FourCC("mpod"), ShowMpod},
    {FourCC("stsd"), ShowStsd},
    {FourCC("mp4v"), ShowMp4v},
    {FourCC("avc1"), ShowAvc1},
    {FourCC("s263"), ShowS263},
    {FourCC("mp4a"), ShowMp4a},
    {FourCC("samr"), ShowSamr},
    {FourCC("mp4s"), ShowMp4s},
    {FourCC("sevc"), ShowSevc},
    {FourCC("avcC"), ShowAvcC},
    {FourCC("d263"), ShowD263},
    {FourCC("damr"), ShowDamr},
    {FourCC("devc"), ShowDevc},
    {FourCC("esds"), ShowEsds},
    {FourCC("stts"), ShowStts},
    {FourCC("stsc"), ShowStsc},
    {FourCC("stsz"), ShowStsz},
    {FourCC("stco"), ShowStco},
    {FourCC("co64"), ShowCo64},
    {FourCC("stss"), ShowStss},
};
// clang-format on

}  // namespace

IsoDisplay FindIsoDisplay(std::uint32_t type) {
  for (const DisplayRule& rule : kIsoDisplays)
    if (rule.type == type) return rule.display;
  return nullptr;
}

void ShowBoxHeader(Document& doc, FileOffset offset, std::uint64_t size, std::uint32_t type) {
  AppendDescriptionParts(doc, "Start offset : ", FormatCount64(offset));
  AppendDescriptionParts(doc, "Box Size : ", FormatCount64(size));
  AppendDescriptionParts(doc, "Box Type : ", FormatFourCCHex(type));
}

void ShowVersionFlags(Document& doc, VersionFlags versionFlags) {
  AppendDescriptionParts(doc, "version  : ", FormatCount8(VersionOf(versionFlags)));
  AppendDescriptionParts(doc, "flags    : ", FormatCount24(FlagsOf(versionFlags)));
}

void ShowLanguageLetters(Document& doc, PackedLanguage language) {
  static constexpr const char* kLabels[] = {
      "   Language0  : ", "   Language1  : ", "   Language2  : "};
  for (int i = 0; i < 3; ++i)
    AppendDescriptionParts(doc, kLabels[i], FormatBitField(language.letter(i), 5));
}

void ShowIsoNode(Document& doc, int n, std::string_view) {
  const IsoNodeEntry node = LookupBoxNode(doc, n);
  doc.ui.DescriptionClear();
  if (n == 0) {
    ShowIsoSummary(doc, doc.file.formatFlags);
    return;
  }
  doc.ui.SetOffsetEditText(FormatHexPlain(node.offset));
  ShowBoxHeader(doc, node.offset, node.size, node.type);
  AppendDescriptionLine(doc, kSeparatorLine);
  if (const IsoDisplay display = FindIsoDisplay(node.type)) display(doc, node);
  ShowDescription(doc);
  HexDump(doc, node.offset, node.size);
}

}  // namespace tav
