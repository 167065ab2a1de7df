/*
 * Records each decoded field of a bit-field box as a ListedField (bit position, width, value,
 * layout line) through FieldListWriter, then turns that list into display lines with
 * ShowFieldList. The writer keeps a bit cursor into the payload. Bits reads from any bit, while
 * Leb128 and Bytes first round the cursor up to the next whole byte. Runs of bytes are copied into
 * the record's blob, and their field's value holds the blob offset, so the display needs only the
 * record. Each append first checks Full, which caps the list; once it is full, the cursor jumps to
 * the payload's end so that later reads stop.
 */
#include "iso/boxes/field_list.h"

#include <algorithm>
#include <cstring>

#include "core/document.h"
#include "output/format.h"
#include "output/text.h"

namespace tav {
namespace {

constexpr std::uint64_t kBytesPerLine = 16;
constexpr std::uint32_t kMaxLeb128Bytes = 8;
// A box lists at most this many fields (a hostile box of empty arrays or
// OBUs would make several per byte); the last entry then marks the cut.
constexpr std::size_t kMaxFields = 100000;
// The line index of the cut mark. ShowFieldList stops at it, so a layout line with this index
// would never show.
constexpr std::uint16_t kCutLine = 0xFFFF;
// A run of bytes shows at most this many of them.
constexpr std::uint64_t kMaxBytesShown = 65536;

// True when the record holds its most fields; the first time, the mark of
// the cut is added.
bool Full(FieldListRecord& rec, std::uint64_t bit) {
  // When kMaxFields entries are reached, the cut mark is pushed once, making the list kMaxFields +
  // 1 long. Later calls see the mark as the last entry and add nothing. Its value is the count
  // shown in the "listing stops" line.
  if (rec.fields.size() < kMaxFields) return false;
  if (rec.fields.back().line != kCutLine) rec.fields.push_back({bit, 0, kMaxFields, kCutLine});
  return true;
}

Shown NumberText(const ListedField& f) {
  // Only fields that start and end on byte boundaries and are 8, 16, 24 or 32 bits wide use the
  // matching count format. For example, a 16-bit field at bit 12 is not whole, so it falls to the
  // width rules below.
  const bool whole = f.bitAt % 8 == 0 && f.bits % 8 == 0;
  const auto v32 = static_cast<std::uint32_t>(f.value);
  if (whole) {
    switch (f.bits) {
      case 8:
        return FormatCount8(v32);
      case 16:
        return FormatCount16(v32);
      case 24:
        return FormatCount24(v32);
      case 32:
        return FormatCount32(v32);
      default:
        break;
    }
  }
  // Flags and small codes show their bits; wider fields their number.
  if (f.bits <= 8) return FormatBitField(static_cast<std::int32_t>(v32), static_cast<int>(f.bits));
  if (f.bits <= 16) return FormatCount16(v32);
  if (f.bits <= 24) return FormatCount24(v32);
  if (f.bits <= 32) return FormatCount32(v32);
  return FormatCount64(f.value);
}

std::int64_t SignedValue(const ListedField& f) {
  // Sign extension by flipping and then subtracting the sign bit. For a 4-bit field holding 0xE,
  // sign is 8 and (0xE ^ 8) - 8 = 6 - 8 = -2. Widths 0 and 64 need no extension.
  if (f.bits == 0 || f.bits >= 64) return static_cast<std::int64_t>(f.value);
  const std::uint64_t sign = std::uint64_t{1} << (f.bits - 1);
  return static_cast<std::int64_t>((f.value ^ sign) - sign);
}

std::string HexBytes(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::uint8_t b : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace

std::uint64_t FieldListRecord::Value(std::uint16_t line, std::uint64_t fallback) const {
  for (const ListedField& f : fields) {
    if (f.line == line) return f.value;
  }
  return fallback;
}

bool FieldListRecord::Has(std::uint16_t line) const {
  return std::any_of(fields.begin(), fields.end(),
                     [line](const ListedField& f) { return f.line == line; });
}

std::uint64_t FieldListWriter::ReadAt(std::uint64_t bit, std::uint32_t n) const {
  std::uint64_t v = 0;
  for (std::uint32_t i = 0; i < n; ++i, ++bit) {
    // Bits are taken most significant first, so bit 0 of the payload is the top bit of byte 0.
    const std::uint8_t byte = payload_.u8(bit / 8);  // 0 past the end
    v = v << 1 | ((byte >> (7 - bit % 8)) & 1u);
  }
  return v;
}

std::uint64_t FieldListWriter::Bits(std::uint16_t line, std::uint32_t n) {
  if (Full(rec_, bit_)) {
    // Moving the cursor to the payload's end makes atEnd true, so a decoder loop reading until the
    // end stops.
    bit_ = std::uint64_t{payload_.size()} * 8;  // nothing more is read
    return 0;
  }
  // Widths outside 1 to 64 are clamped: 0 reads one bit and anything above 64 reads 64, so the
  // value never gets more bits than it can hold.
  n = std::clamp<std::uint32_t>(n, 1, 64);
  const std::uint64_t v = ReadAt(bit_, n);
  rec_.fields.push_back({bit_, n, v, line});
  bit_ += n;
  return v;
}

std::uint64_t FieldListWriter::Leb128(std::uint16_t line) {
  if (Full(rec_, bit_)) {
    bit_ = std::uint64_t{payload_.size()} * 8;
    return 0;
  }
  // A LEB128 number starts on a byte boundary, so the rest of a partly read byte is skipped.
  bit_ = bytePos() * 8;
  const std::uint64_t start = bit_;
  std::uint64_t v = 0;
  // At most 8 bytes are read, even when the eighth byte still has its top bit set. Bytes past the
  // payload read as 0, which ends the number. The field's width is 8 bits per byte read.
  for (std::uint32_t i = 0; i < kMaxLeb128Bytes; ++i) {
    const std::uint8_t b = payload_.u8(bit_ / 8);
    bit_ += 8;
    v |= std::uint64_t{b & 0x7Fu} << (7 * i);
    if (!(b & 0x80)) break;
  }
  rec_.fields.push_back({start, bit_ - start, v, line});
  return v;
}

void FieldListWriter::Bytes(std::uint16_t line, std::uint64_t n) {
  // The cursor is aligned even for n = 0, so a zero-length run still moves to the next whole byte.
  bit_ = bytePos() * 8;
  if (n == 0) return;
  if (Full(rec_, bit_)) {
    bit_ = std::uint64_t{payload_.size()} * 8;
    return;
  }
  // Only the bytes the payload holds are kept, which may be fewer than n. The field's width is
  // that count. When none are present, the value is kNoBytes, so the display shows the missing
  // mark instead of reading the blob.
  const auto present = payload_.sub(bit_ / 8, n);
  rec_.fields.push_back({bit_, std::uint64_t{present.size()} * 8,
                         present.empty() ? kNoBytes : rec_.blob.size(), line});
  rec_.blob.insert(rec_.blob.end(), present.begin(), present.end());
  // Past what the payload holds nothing more is read.
  bit_ = n <= bytesLeft() ? bit_ + n * 8 : std::uint64_t{payload_.size()} * 8;
}

void FieldListWriter::Heading(std::uint16_t line, std::uint64_t number) {
  if (Full(rec_, bit_)) {
    bit_ = std::uint64_t{payload_.size()} * 8;
    return;
  }
  // A heading has width 0 and leaves the cursor where it is.
  rec_.fields.push_back({bit_, 0, number, line});
}

void ShowFieldList(Document& doc, BoxLayout layout, const FieldListRecord& rec) {
  for (const ListedField& f : rec.fields) {
    if (f.line == kCutLine) {
      AppendUnrangedLine(doc, "(the listing stops after ", FormatGrouped(f.value), " fields)");
      break;
    }
    // Fields whose line lies outside the layout are skipped.
    if (f.line >= layout.size()) continue;
    const LayoutLine& l = layout[f.line];
    const std::uint64_t pos = f.bitAt / 8;
    // The bytes the field's bits touch. For example, a 4-bit field at bit 6 gives (6 + 4 + 7) / 8
    // = 2 bytes from byte 0.
    const std::uint64_t width = (f.bitAt % 8 + f.bits + 7) / 8;
    std::string name;
    if (l.name) {
      const std::string_view n = l.name(f.value);
      if (!n.empty()) name = " " + std::string(n);
    }
    switch (l.show) {
      case FieldShow::kHeading:
        AppendUnrangedLine(doc, l.label, f.value ? std::to_string(f.value) : std::string(), name);
        break;
      case FieldShow::kNumber:
        AppendPayloadField(doc, pos, width, l.label, NumberText(f), name);
        break;
      case FieldShow::kSigned:
        AppendPayloadField(doc, pos, width, l.label,
                           Shown(std::to_string(SignedValue(f)), FieldValue::Signed(SignedValue(f))),
                           name);
        break;
      case FieldShow::kFixed16: {
        const double v = static_cast<double>(SignedValue(f)) / 65536.0;
        AppendPayloadField(doc, pos, width, l.label, Shown(Printf("%.4f", v), FieldValue::Real(v)));
        break;
      }
      case FieldShow::kFloat64: {
        double v = 0;
        std::memcpy(&v, &f.value, sizeof v);
        AppendPayloadField(doc, pos, width, l.label, Shown(Printf("%.3f", v), FieldValue::Real(v)));
        break;
      }
      case FieldShow::kFourCC:
        AppendPayloadField(doc, pos, width, l.label,
                           FormatFourCC(static_cast<std::uint32_t>(f.value)), name);
        break;
      case FieldShow::kByteCount:
      case FieldShow::kText:
      case FieldShow::kBytes: {
        if (f.value == kNoBytes) {
          AppendDescriptionParts(doc, l.label, kMissingValue);
          break;
        }
        const std::uint64_t n = f.bits / 8;
        if (l.show == FieldShow::kByteCount) {
          AppendPayloadField(doc, pos, n, l.label, FormatGrouped(n), " bytes");
          break;
        }
        // The run must lie inside the blob before a span is made over it.
        if (f.value > rec.blob.size() || n > rec.blob.size() - f.value) break;
        const std::span<const std::uint8_t> bytes(rec.blob.data() + f.value,
                                                  static_cast<std::size_t>(n));
        if (l.show == FieldShow::kText) {
          const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
          std::string decoded = DecodeByteText(text);
          FieldValue value = FieldValue::Text(decoded);
          AppendPayloadField(doc, pos, n, l.label, "\"", Shown(std::move(decoded), std::move(value)),
                             "\"");
          break;
        }
        // Hex output is capped at kMaxBytesShown bytes, 16 to a line. Each line carries its offset
        // in the run when the run needs more than one line, and a final line counts the bytes left
        // out.
        const std::uint64_t shown = std::min(n, kMaxBytesShown);
        for (std::uint64_t i = 0; i < shown; i += kBytesPerLine) {
          const std::uint64_t k = std::min(kBytesPerLine, n - i);
          const auto run =
              bytes.subspan(static_cast<std::size_t>(i), static_cast<std::size_t>(k));
          AppendPayloadField(
              doc, pos + i, k, l.label,
              n > kBytesPerLine ? "[" + std::to_string(i) + "] " : std::string(),
              Shown(HexBytes(run),
                    FieldValue::Bytes(std::string(run.begin(), run.end()))));
        }
        if (shown < n)
          AppendUnrangedLine(doc, l.label, "(", FormatGrouped(n - shown), " more bytes)");
        break;
      }
    }
  }
}

}  // namespace tav
