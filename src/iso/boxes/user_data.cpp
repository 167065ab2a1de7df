// User data boxes and the 3GPP string items (copyright, title, author,
// description, performer, genre, album).
#include "iso/boxes/user_data.h"

#include <algorithm>
#include <string_view>

#include "core/document.h"
#include "iso/walk/display.h"
#include "output/format.h"
#include "output/text.h"

namespace tav {
namespace {

constexpr std::uint32_t kUdtaItemTypes[kUdtaItemCount] = {
    FourCC("cprt"), FourCC("titl"), FourCC("auth"), FourCC("dscp"),
    FourCC("perf"), FourCC("gnre"), FourCC("albm"),
};

}  // namespace

// An item node carries the row of its enclosing user-data box; the item is
// told from others of its type in that box by where it starts.
void UdtaItemChild(Document& doc, const BoxHeader& child, int parent) {
  UdtaTable& table = Iso(doc).tables.udtaTable;
  AddBoxNode(doc, child.span(), child.type, static_cast<std::int32_t>(table.count),
             parent);
  // An item cut to its header keeps nothing: its display finds none and
  // shows every field missing.
  if (child.extent <= child.headerSize) return;
  UdtaItem& item = table.Put(table.count, UdtaSlot(child.type));
  item.box = child.ref();
  ParseUdtaItem(doc, child.inside(), item);
}

// Items arrive in file order, so those of one box lie together, by row.
UdtaItem& UdtaTable::Put(std::uint32_t udta, std::int32_t slot) {
  UdtaItem& item = items.emplace_back();
  item.udta = udta;
  item.slot = slot;
  return item;
}

const UdtaItem& UdtaTable::Find(std::int32_t udta, std::int32_t slot, FileOffset offset) const {
  static const UdtaItem kNone{};
  if (udta < 0) return kNone;
  auto it = std::lower_bound(items.begin(), items.end(), static_cast<std::uint32_t>(udta),
                             [](const UdtaItem& item, std::uint32_t u) { return item.udta < u; });
  for (; it != items.end() && it->udta == static_cast<std::uint32_t>(udta); ++it)
    if (it->slot == slot && it->box.offset == offset) return *it;
  return kNone;
}

namespace {

// 16-bit units to UTF-8, up to the first zero unit. Surrogate pairs become
// their character; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::span<const std::uint8_t> bytes, bool bigEndian) {
  std::string out;
  const std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t i) -> char32_t {
    const std::uint8_t a = bytes[2 * i];
    const std::uint8_t b = bytes[2 * i + 1];
    return bigEndian ? char32_t{a} << 8 | b : char32_t{b} << 8 | a;
  };
  for (std::size_t i = 0; i < units; ++i) {
    char32_t c = unit(i);
    if (c == 0) break;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
      const char32_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    AppendUtf8(out, c);
  }
  return out;
}

// Fixed-width sequences of `width` bytes (2 or 3), each decoded with the
// lead byte's payload bits, up to the first zero character.
std::string FixedWidthUtf8(std::span<const std::uint8_t> bytes, std::size_t width) {
  std::string out;
  for (std::size_t i = 0; i + width <= bytes.size(); i += width) {
    char32_t c = 0;
    if (width == 3)
      c = char32_t(bytes[i] & 0x0F) << 12 | char32_t(bytes[i + 1] & 0x3F) << 6 |
          char32_t(bytes[i + 2] & 0x3F);
    else
      c = char32_t(bytes[i] & 0x1F) << 6 | char32_t(bytes[i + 1] & 0x3F);
    if (c == 0) break;
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace

int UdtaSlot(std::uint32_t type) {
  for (int i = 0; i < kUdtaItemCount; ++i)
    if (kUdtaItemTypes[i] == type) return i;
  return -1;
}

std::string DecodeItemText(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 2) {
    const std::uint32_t mark = std::uint32_t{bytes[0]} << 8 | bytes[1];
    if (mark == 0xFFFE) return Utf16ToUtf8(bytes.subspan(2), false);
    if (mark == 0xFEFF) return Utf16ToUtf8(bytes.subspan(2), true);
  }
  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::string_view text = all.substr(0, all.find('\0'));
  // UTF-8 is shown as it is, whatever the widths of its characters.
  if (IsValidUtf8(text)) return std::string(text);
  // Otherwise the first byte decides one width for the whole string.
  const std::uint8_t first = bytes.empty() ? 0 : bytes[0];
  if (first > 0xE0) return FixedWidthUtf8(bytes, 3);
  if (first > 0xC0) return FixedWidthUtf8(bytes, 2);
  std::string out;
  for (char ch : text) AppendUtf8(out, static_cast<unsigned char>(ch));  // Latin-1
  return out;
}

void UserDataChild(Document& doc, const BoxHeader& child, int parent) {
  UdtaTable& table = Iso(doc).tables.udtaTable;
  AddBoxNode(doc, child.span(), child.type, static_cast<std::int32_t>(table.count),
             parent);
  WalkUdta(doc, child.inside());
  table.Advance();
}

ParseStatus WalkUdta(Document& doc, const FileSpan& box) {
  return WalkChildren(doc, box, box.headerSize, FourCC("udta"));
}

// payload: version/flags, language u16 (pad bit, three 5-bit letters), then
// the string to the end of the item (3GPP: zero-terminated, UTF-8 or UTF-16
// with a byte-order mark)
ParseStatus ParseUdtaItem(Document& doc, const FileSpan& box, UdtaItem& item) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  item.versionFlags = MakeVersionFlags(p.u32be(0));
  if (FlagsOf(item.versionFlags) == 1) return ParseStatus::kStopped;
  item.language = PackedLanguage::FromField(p.u16be(4));
  item.text.assign(p.text(6, p.size()));
  return ParseStatus::kDone;
}

void ShowUdtaItem(Document& doc, const IsoNodeEntry& node) {
  const int slot = UdtaSlot(node.type);
  if (slot < 0) return;
  const UdtaItem& item = Iso(doc).tables.udtaTable.Find(node.tableIndex, slot, node.offset);
  ShowVersionFlags(doc, item.versionFlags);
  AppendPayloadField(doc, 4, 1, "Pad           : ", FormatCount8(item.language.pad()));
  ShowLanguageLetters(doc, item.language, 4);
  if (!item.text.empty()) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(item.text.data());
    AppendPayloadField(doc, 6, item.text.size(), "Annotation    : \"",
                       TextValue(DecodeItemText({bytes, item.text.size()})), "\"");
  }
}

}  // namespace tav
