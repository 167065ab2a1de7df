// Movie extends and movie fragments: decoders, the walk's actions that
// gather each track's fragment totals, and the displays.
#include "iso/boxes/fragments.h"

#include "base/bytes.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>

#include "core/document.h"
#include "iso/walk/display.h"
#include "iso/boxes/line_composer.h"
#include "iso/walk/tables.h"
#include "iso/walk/walk.h"
#include "output/format.h"
#include "output/locale.h"

namespace tav {
namespace {

// Sums held at the largest value rather than wrapping.
inline void AddHeld(std::uint64_t& sum, std::uint64_t v) {
  // A clamped add. If v would carry sum past the largest uint64, sum becomes that maximum. For
  // example, sum = max - 2 and v = 5 give max.
  sum = sum > ~std::uint64_t{0} - v ? ~std::uint64_t{0} : sum + v;
}

// The 32 bits are read as two's complement, so 0xFFFFFFF8 shows as -8, grouped with the locale's
// thousands separator.
Shown FormatSigned32(std::uint32_t bits) {
  LineComposer line(CurrentLocale().thousandsSeparator);
  line.signedCount(static_cast<std::int32_t>(bits));
  return {std::string(line.data(), line.size()),
          FieldValue::Signed(static_cast<std::int32_t>(bits))};
}

// The flags of a box as the names of the fields they make present.
// Its value is the flags word.
template <std::size_t N>
Shown FlagNames(std::uint32_t flags,
                const std::array<std::pair<std::uint32_t, const char*>, N>& names) {
  std::string out;
  for (const auto& [bit, name] : names) {
    if ((flags & bit) == 0) continue;
    if (!out.empty()) out += ", ";
    out += name;
  }
  // When no named bit is set, the text is "(none)". The value still keeps the whole flags word,
  // including any unnamed bits.
  return {out.empty() ? "(none)" : out, FieldValue::Unsigned(flags)};
}

constexpr std::array<std::pair<std::uint32_t, const char*>, 7> kTfhdFlagNames{{
    {kTfhdBaseDataOffset, "base-data-offset"},
    {kTfhdDescriptionIndex, "sample-description-index"},
    {kTfhdDefaultDuration, "default-sample-duration"},
    {kTfhdDefaultSize, "default-sample-size"},
    {kTfhdDefaultFlags, "default-sample-flags"},
    {kTfhdDurationIsEmpty, "duration-is-empty"},
    {kTfhdDefaultBaseIsMoof, "default-base-is-moof"},
}};

constexpr std::array<std::pair<std::uint32_t, const char*>, 6> kTrunFlagNames{{
    {kTrunDataOffset, "data-offset"},
    {kTrunFirstSampleFlags, "first-sample-flags"},
    {kTrunDuration, "sample-duration"},
    {kTrunSize, "sample-size"},
    {kTrunFlags, "sample-flags"},
    {kTrunCompositionOffset, "sample-composition-time-offset"},
}};

// The per-entry fields of a run, in the order they stand in an entry.
constexpr std::array<std::uint32_t, 4> kTrunEntryFields{kTrunDuration, kTrunSize, kTrunFlags,
                                                        kTrunCompositionOffset};

// The flags "flags    : " line, then the names of the fields they make present.
template <std::size_t N>
void ShowFlagNames(Document& doc, std::uint32_t flags,
                   const std::array<std::pair<std::uint32_t, const char*>, N>& names) {
  // The flags are the three bytes after the version byte, hence payload offset 1 and length 3.
  AppendPayloadField(doc, 1, 3, "   present  : ", FlagNames(flags, names));
}

IsoState& State(Document& doc) {
  return Iso(doc);
}

// The row of a track in the totals, added at its first fragment.
std::int32_t TotalsRow(FragmentState& f, std::uint32_t trackId) {
  // The row index, not a pointer, goes into TrafContext::totals. Rows are only appended, so an
  // index stays valid while push_back may move the rows.
  for (std::size_t i = 0; i < f.totals.size(); ++i)
    if (f.totals[i].trackId == trackId) return static_cast<std::int32_t>(i);
  f.totals.push_back({});
  f.totals.back().trackId = trackId;
  return static_cast<std::int32_t>(f.totals.size() - 1);
}

const TrexRecord* TrexOf(const IsoTables& t, std::uint32_t trackId) {
  // Rows past the table's count are never matched, even when the vector holds them.
  for (std::uint32_t i = 0; i < t.trexTable.count && i < t.trexTable.rows.size(); ++i)
    if (t.trexTable.rows[i].trackId == trackId) return &t.trexTable.rows[i];
  return nullptr;
}

// The listing of a run's entries, made when read: per entry a heading, then
// one line per field it holds. The source keeps its own copy of the values.
class TrunLines final : public LineSource {
 public:
  TrunLines(std::span<const std::uint32_t> values, std::uint32_t entries, std::uint32_t flags,
            bool signedOffsets, FileOffset first)
      : values_(values.begin(), values.end()),
        entries_(entries),
        signed_(signedOffsets),
        first_(first),
        separator_(CurrentLocale().thousandsSeparator) {
    // fields_ lists the present per-entry fields in kTrunEntryFields order. So fields_[k] names
    // the k-th value of every entry, in the same order ParseTrun stored them.
    for (std::uint32_t field : kTrunEntryFields)
      if (flags & field) fields_.push_back(field);
    stride_ = static_cast<std::uint32_t>(fields_.size());
    // The heading of the last entry carries the largest entry number, so its length starts the
    // widest-line search.
    maxLength_ = Compose(0, entries_ == 0 ? 0 : entries_ - 1, 0).size();
    // For each field, the widest line comes from its largest or smallest value, read either
    // unsigned or signed. All four candidates are composed and the longest is kept. For example,
    // 0xFFFFFFFF prints as 4294967295 unsigned but as -1 signed.
    for (std::uint32_t k = 0; k < stride_; ++k) {
      std::uint32_t high = 0, low = 0;
      std::int32_t sHigh = 0, sLow = 0;
      for (std::size_t e = 0; e < entries_; ++e) {
        const std::uint32_t v = values_[e * stride_ + k];
        high = std::max(high, v);
        low = e == 0 ? v : std::min(low, v);
        sHigh = std::max(sHigh, static_cast<std::int32_t>(v));
        sLow = std::min(sLow, static_cast<std::int32_t>(v));
      }
      const std::uint32_t widest[] = {high, static_cast<std::uint32_t>(sHigh),
                                      static_cast<std::uint32_t>(sLow), low};
      for (std::uint32_t v : widest) maxLength_ = std::max(maxLength_, Compose(k + 1, 0, v).size());
    }
  }

  std::size_t size() const override { return std::size_t{entries_} * (stride_ + 1); }
  std::size_t line(std::size_t i, LineChars& out) const override {
    const std::size_t entry = i / (stride_ + 1);
    const std::size_t k = i % (stride_ + 1);
    const std::uint32_t v = k == 0 ? 0 : values_[entry * stride_ + k - 1];
    const LineComposer line = Compose(k, entry, v);
    std::copy_n(line.data(), line.size(), out.begin());
    return line.size();
  }
  std::size_t maxLength() const override { return maxLength_; }
  TypedField field(std::size_t i, std::string_view text, std::size_t index) const override {
    const std::size_t entry = i / (stride_ + 1);
    const std::size_t k = i % (stride_ + 1);
    // A heading's value is the entry number counted from 1.
    if (k == 0) return FieldOfListedLine(text, index, FieldValue::Unsigned(entry + 1));
    const std::uint32_t v = values_[entry * stride_ + k - 1];
    // Only the composition offset of a run with a nonzero version is signed.
    const bool isSigned = signed_ && fields_[k - 1] == kTrunCompositionOffset;
    return FieldOfListedLine(text, index,
                             isSigned ? FieldValue::Signed(static_cast<std::int32_t>(v))
                                      : FieldValue::Unsigned(v));
  }
  ByteRange range(std::size_t i) const override {
    const std::size_t entry = i / (stride_ + 1);
    const std::size_t k = i % (stride_ + 1);
    // Values are 4 bytes each from first_, where the entries start. A heading spans its whole
    // entry (4 * stride_ bytes) and a field spans its own 4 bytes. With stride 2, entry 3 and k =
    // 2, the offset is 4 * (3 * 2 + 1) = 28.
    const std::uint64_t at = std::uint64_t{4} * (entry * stride_ + (k == 0 ? 0 : k - 1));
    return {AddOffset(first_, at), k == 0 ? 4 * stride_ : 4};
  }
  // Two runs of one layout read alike where their entries' values are
  // equal (the headings hold the entry numbers).
  std::size_t sameLines(std::size_t i, const LineSource& other, std::size_t j,
                        std::size_t n) const override {
    const auto* o = dynamic_cast<const TrunLines*>(&other);
    // Only another TrunLines at the same line index, with the same fields, signedness and
    // separator, can match. Anything else reports no equal lines.
    if (o == nullptr || i != j || fields_ != o->fields_ || signed_ != o->signed_ ||
        separator_ != o->separator_ || i >= size() || i >= o->size())
      return 0;
    n = std::min({n, size() - i, o->size() - i});
    // With no fields, every line is a heading, and equal indexes give equal entry numbers, so all
    // n lines match.
    if (stride_ == 0) return n;  // headings alone
    const std::size_t perEntry = stride_ + 1;
    // first is the value index of the entry that line i starts. last is the value index just past
    // the entries the n lines reach, capped by both pools.
    const std::size_t first = i / perEntry * stride_;
    const std::size_t last = std::min((i + n + perEntry - 1) / perEntry * stride_,
                                      std::min(values_.size(), o->values_.size()));
    // Comparison only starts at an entry's heading. A start inside an entry reports no equal
    // lines.
    if (i % perEntry != 0 || first >= last) return 0;
    // The first value that differs: its entry's heading and the fields
    // before it still read alike.
    const std::size_t d = static_cast<std::size_t>(
        std::mismatch(values_.begin() + first, values_.begin() + last, o->values_.begin() + first)
            .first -
        values_.begin());
    // Lines before the first differing value d: (d / stride_) * perEntry lines for the whole
    // entries before it, plus that entry's heading and its d % stride_ equal fields, minus the i
    // lines before the start. With stride 2, i = 0 and d = 3, this gives 3 + 1 + 1 = 5 lines.
    const std::size_t equalLines = (d / stride_) * perEntry + (d % stride_) + 1 - i;
    // When no value differs, every line up to the end of the last compared entry matches.
    return std::min(n, d == last ? (last / stride_) * perEntry - i : equalLines);
  }

 private:
  // k = 0: the entry's heading; k > 0: its k-th field.
  LineComposer Compose(std::size_t k, std::size_t entry, std::uint32_t v) const {
    LineComposer line(separator_);
    if (k == 0) {
      line.text("Sample ").entryNumber(static_cast<std::uint32_t>(entry));
      return line;
    }
    // The default branch is the composition offset, the only field in kTrunEntryFields without its
    // own case.
    switch (fields_[k - 1]) {
      case kTrunDuration:
        line.text("   Duration           : ").count(v);
        break;
      case kTrunSize:
        line.text("   Size               : ").count(v);
        break;
      case kTrunFlags:
        line.text("   Flags              : ");
        ComposeSampleFlags(line, v);
        break;
      default:
        line.text("   Composition Offset : ");
        if (signed_) {
          line.signedCount(static_cast<std::int32_t>(v));
        } else {
          line.count(v);
        }
        break;
    }
    return line;
  }

  LargeVector<std::uint32_t> values_;
  std::vector<std::uint32_t> fields_;
  std::uint32_t entries_;
  std::uint32_t stride_ = 0;
  bool signed_;
  FileOffset first_;
  char separator_;
  std::size_t maxLength_ = 0;
};

}  // namespace

Shown SampleFlagsText(std::uint32_t flags) {
  LineComposer line('\0');
  ComposeSampleFlags(line, flags);
  return {std::string(line.data(), line.size()), FieldValue::Unsigned(flags)};
}

std::uint64_t RunDuration(const FragmentState& f, const TrunRecord& r) {
  const std::uint32_t flags = FlagsOf(r.versionFlags);
  // Without per-sample durations, every sample takes the default duration. A run with no entry
  // fields stores no entries, so sampleCount counts its samples; otherwise the entries read count
  // them. For example, 10 entries at a default of 1000 give 10000.
  if ((flags & kTrunDuration) == 0 || TrunEntryWidth(flags) == 0) {
    const std::uint64_t samples = TrunEntryWidth(flags) == 0 ? r.sampleCount : r.entries;
    return samples * r.defaultDuration;
  }
  // The duration, when present, is the first value of each entry, since kTrunDuration leads
  // kTrunEntryFields. So stepping by stride from valuesAt reads every duration.
  const std::uint32_t stride = TrunEntryWidth(flags) / 4;
  std::uint64_t sum = 0;
  for (std::uint64_t e = 0; e < r.entries; ++e) sum += f.trunValues[r.valuesAt + e * stride];
  return sum;
}

std::uint32_t TrunEntryWidth(std::uint32_t flags) {
  std::uint32_t width = 0;
  // Each present per-entry field takes 4 bytes, so all four present make a 16-byte entry.
  for (std::uint32_t field : kTrunEntryFields) width += (flags & field) ? 4 : 0;
  return width;
}

std::uint32_t TrunEntriesAt(std::uint32_t flags) {
  // Entries follow the 4-byte version/flags and the 4-byte sample count, then the optional 4-byte
  // data offset and first-sample flags. With both present, they start at byte 16.
  return 8 + ((flags & kTrunDataOffset) ? 4 : 0) + ((flags & kTrunFirstSampleFlags) ? 4 : 0);
}

const FragmentTotals* FragmentTotalsOf(const IsoState& iso, std::uint32_t trackId) {
  for (const FragmentTotals& t : iso.tables.fragments.totals)
    if (t.trackId == trackId) return &t;
  return nullptr;
}

// Each track's fragment samples join the summary values of its first trak
// of that track ID: the video counts and bytes of a video track.
void AddFragmentTotals(IsoState& iso) {
  // Only the first trak of each track ID gets the totals, so a repeated track ID does not add them
  // twice.
  std::vector<std::uint32_t> done;
  for (IsoTrack& track : iso.tracks) {
    if (std::find(done.begin(), done.end(), track.trackId) != done.end()) continue;
    done.push_back(track.trackId);
    const FragmentTotals* f = FragmentTotalsOf(iso, track.trackId);
    if (f == nullptr || KindOf(track) != TrackKind::kVideo) continue;
    MediaSummary& m = track.media;
    // The 32-bit summary counts saturate at 0xFFFFFFFF rather than wrap.
    const auto add32 = [](std::uint32_t& to, std::uint64_t v) {
      to = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{to} + v, 0xFFFFFFFF));
    };
    add32(m.videoSampleCount, f->samples);
    add32(m.syncSampleCount, f->syncSamples);
    AddHeld(m.videoTotalSize, f->bytes);
  }
}

// ---- Decoders ----

// payload: version/flags, fragment duration (u64 in version 1)
void DecodeMehd(const ByteView& p, MehdRecord& rec) {
  rec.versionFlags = MakeVersionFlags(p.u32be(0));
  rec.fragmentDuration = VersionOf(rec.versionFlags) == 1 ? p.u64be(4) : p.u32be(4);
}

// payload: version/flags, track ID, then the defaults: sample description
// index, duration, size, flags
void DecodeTrex(const ByteView& p, TrexRecord& rec) {
  rec.versionFlags = MakeVersionFlags(p.u32be(0));
  rec.trackId = p.u32be(4);
  rec.descriptionIndex = p.u32be(8);
  rec.duration = p.u32be(12);
  rec.size = p.u32be(16);
  rec.flags = p.u32be(20);
}

// payload: version/flags, level count u8, then per level: track ID,
// padding flag and assignment type in one byte, then by the type: a
// grouping type (0), a grouping type and its parameter (1), nothing (2, 3),
// a sub-track ID (4).
void DecodeLeva(const ByteView& p, LevaRecord& rec) {
  rec.versionFlags = MakeVersionFlags(p.u32be(0));
  rec.levelCount = p.u8(4);
  rec.levels.clear();
  std::uint64_t at = 5;
  // The loop ends at levelCount or as soon as a level's fixed 5 bytes are not all in the payload,
  // whichever comes first.
  for (std::uint32_t i = 0; i < rec.levelCount && p.has(at, 5); ++i) {
    LevaLevel level;
    level.at = static_cast<std::uint32_t>(at);
    level.trackId = p.u32be(at);
    level.paddingAndType = p.u8(at + 4);
    at += 5;
    // The low 7 bits are the assignment type and the top bit is the padding flag. Type 4 keeps its
    // sub-track ID in groupingType. Types 2 and 3 add nothing, nor do types above 4.
    const std::uint32_t type = level.paddingAndType & 0x7F;
    if (type == 0 || type == 4) {
      level.groupingType = p.u32be(at);
      at += 4;
    } else if (type == 1) {
      level.groupingType = p.u32be(at);
      level.parameter = p.u32be(at + 4);
      at += 8;
    }
    rec.levels.push_back(level);
  }
}

void DecodeMfhd(const ByteView& p, MfhdRecord& rec) {
  rec.versionFlags = MakeVersionFlags(p.u32be(0));
  rec.sequenceNumber = p.u32be(4);
}

// payload: version/flags, track ID, then each optional field its flags make
// present, in this order: base data offset (u64), sample description index,
// default duration, default size, default flags
void DecodeTfhd(const ByteView& p, TfhdRecord& rec) {
  rec.versionFlags = MakeVersionFlags(p.u32be(0));
  const std::uint32_t flags = FlagsOf(rec.versionFlags);
  rec.trackId = p.u32be(4);
  std::uint64_t at = 8;
  // Reads the next 4 bytes only when the bit is set, so absent fields stay 0 and do not move the
  // read position.
  const auto next = [&](std::uint32_t bit) {
    if ((flags & bit) == 0) return std::uint32_t{0};
    const std::uint32_t v = p.u32be(at);
    at += 4;
    return v;
  };
  // The 8-byte base data offset comes before the 4-byte fields, so it is read first and shifts
  // them.
  if (flags & kTfhdBaseDataOffset) {
    rec.baseDataOffset = p.u64be(at);
    at += 8;
  }
  rec.descriptionIndex = next(kTfhdDescriptionIndex);
  rec.duration = next(kTfhdDefaultDuration);
  rec.size = next(kTfhdDefaultSize);
  rec.flags = next(kTfhdDefaultFlags);
}

// payload: version/flags, base media decode time (u64 in version 1)
void DecodeTfdt(const ByteView& p, TfdtRecord& rec) {
  rec.versionFlags = MakeVersionFlags(p.u32be(0));
  rec.baseMediaDecodeTime = VersionOf(rec.versionFlags) == 1 ? p.u64be(4) : p.u32be(4);
}

// ---- The walk ----

// A movie fragment: the data of its first track fragment starts at its
// first byte unless a base data offset says otherwise.
void MoofChild(Document& doc, const BoxHeader& child, int parent) {
  IsoTables& t = State(doc).tables;
  AddBoxNode(doc, child.span(), child.type, static_cast<std::int32_t>(t.moofCount),
             parent);
  // moofDataEnd starts at the moof's own offset, which is the default base of the first traf. Each
  // traf then leaves its data end here for the next.
  t.fragments.moofDataEnd = child.offset;
  t.fragments.traf = {};
  t.fragments.traf.moof = child.offset;
  WalkChildren(doc, child.inside(), child.headerSize, child.type);
  t.fragments.traf = {};
  // The count is raised only after the walk, so the runs inside record this moof's index.
  ++t.moofCount;
}

// A track fragment: a fresh context; afterwards its decode time and its
// samples' durations give its track's latest decode end.
void TrafChild(Document& doc, const BoxHeader& child, int parent) {
  IsoTables& t = State(doc).tables;
  FragmentState& f = t.fragments;
  AddBoxNode(doc, child.span(), child.type, static_cast<std::int32_t>(t.trafCount),
             parent);
  // The moof offset survives the reset of the context.
  const FileOffset moof = f.traf.moof;
  f.traf = {};
  f.traf.moof = moof;
  // Unless the tfhd says otherwise, a traf's data starts where the previous traf's data ended, or
  // at the moof for the first traf.
  f.traf.base = f.traf.dataEnd = f.moofDataEnd;
  WalkChildren(doc, child.inside(), child.headerSize, child.type);
  // Only a traf whose tfhd gave a totals row (a non-negative index) updates its track. Its decode
  // end is the tfdt time plus the summed run durations, with the largest across trafs kept.
  if (f.traf.totals >= 0) {
    FragmentTotals& totals = f.totals[static_cast<std::size_t>(f.traf.totals)];
    if (f.traf.timed) {
      std::uint64_t end = f.traf.decodeTime;
      AddHeld(end, f.traf.samplesDuration);
      totals.decodeEnd = std::max(totals.decodeEnd, end);
      totals.timed = true;
    }
  }
  // This traf's data end becomes the default base of the next traf in the same moof.
  f.moofDataEnd = f.traf.dataEnd;
  ++t.trafCount;
}

// The header sets the track fragment's track, its defaults (its own, else
// its track's trex) and where its data starts.
void TfhdChild(Document& doc, const BoxHeader& child, int parent) {
  RecordChild<&IsoTables::tfhdTable, DecodeInto<&IsoTables::tfhdTable, DecodeTfhd>>(doc, child,
                                                                                    parent);
  IsoTables& t = State(doc).tables;
  // The header just recorded is read back as the table's last row.
  const TfhdRecord& h = t.tfhdTable.rows[t.tfhdTable.count - 1];
  TrafContext& c = t.fragments.traf;
  const std::uint32_t flags = FlagsOf(h.versionFlags);
  const TrexRecord* trex = TrexOf(t, h.trackId);
  c.header = true;
  c.trackId = h.trackId;
  c.totals = TotalsRow(t.fragments, h.trackId);
  // Each default comes from the tfhd when its flag is set, else from the track's trex, else 0.
  c.duration = (flags & kTfhdDefaultDuration) ? h.duration : trex ? trex->duration : 0;
  c.size = (flags & kTfhdDefaultSize) ? h.size : trex ? trex->size : 0;
  c.flags = (flags & kTfhdDefaultFlags) ? h.flags : trex ? trex->flags : 0;
  // An explicit base data offset wins. Otherwise, default-base-is-moof points at the moof.
  // Otherwise, the base TrafChild set is kept.
  if (flags & kTfhdBaseDataOffset) {
    c.base = h.baseDataOffset;
  } else if (flags & kTfhdDefaultBaseIsMoof) {
    c.base = c.moof;
  }
  // A first run without a data offset starts at the base.
  c.dataEnd = c.base;
}

void TfdtChild(Document& doc, const BoxHeader& child, int parent) {
  RecordChild<&IsoTables::tfdtTable, DecodeInto<&IsoTables::tfdtTable, DecodeTfdt>>(doc, child,
                                                                                    parent);
  IsoTables& t = State(doc).tables;
  // timed tells the traf and its runs that decodeTime holds a tfdt value.
  t.fragments.traf.timed = true;
  t.fragments.traf.decodeTime = t.tfdtTable.rows[t.tfdtTable.count - 1].baseMediaDecodeTime;
}

namespace {

// payload: version/flags, sample count, then the data offset (s32) and the
// first sample's flags where the flags make them present, then one entry
// per sample of the fields its flags make present: duration, size, flags,
// composition time offset (signed in version 1). The entries the payload
// holds are read in one pass that keeps their values and adds up the
// track's totals with the defaults; a count past the payload is cut to it.
ParseStatus ParseTrun(Document& doc, const FileSpan& box) {
  const TablePayload p(doc, box);
  // An empty payload yields kReadFailed and records nothing more.
  if (p.empty()) return ParseStatus::kReadFailed;
  IsoTables& t = State(doc).tables;
  FragmentState& f = t.fragments;
  TrunRecord& rec = t.trunTable.Current();
  const ByteView& head = p.head();
  rec.versionFlags = MakeVersionFlags(head.u32be(0));
  rec.sampleCount = head.u32be(4);
  const std::uint32_t flags = FlagsOf(rec.versionFlags);
  std::uint64_t at = 8;
  if (flags & kTrunDataOffset) {
    rec.dataOffset = static_cast<std::int32_t>(head.u32be(at));
    at += 4;
  }
  if (flags & kTrunFirstSampleFlags) rec.firstSampleFlags = head.u32be(at);
  // first is the byte offset where entries begin, and width is each entry's size.
  const std::uint32_t first = TrunEntriesAt(flags);
  const std::uint32_t width = TrunEntryWidth(flags);
  const TrafContext& c = f.traf;

  std::uint64_t samples = 0, sync = 0, bytes = 0, duration = 0;
  if (width == 0) {
    // Every sample takes the defaults: no entry bytes to read.
    samples = rec.sampleCount;
    bytes = samples * c.size;
    duration = samples * c.duration;
    if (samples > 0) {
      const std::uint32_t firstFlags = (flags & kTrunFirstSampleFlags) ? rec.firstSampleFlags : c.flags;
      // The first sample's flags may differ from the default, so it is counted by its own flags
      // and the other samples - 1 by the default. For example, 5 samples with a sync first sample
      // and a non-sync default give 1 + 0 = 1.
      sync = ((firstFlags & kSampleIsNonSync) == 0) + ((c.flags & kSampleIsNonSync) == 0 ? samples - 1 : 0);
    }
  } else {
    // The sample count is cut to the whole entries the payload holds.
    const std::size_t n = p.EntriesPresent(first, rec.sampleCount, width);
    const std::uint32_t stride = width / 4;
    // The values are appended to the pool shared by all runs, and valuesAt records where this
    // run's values begin.
    rec.valuesAt = f.trunValues.size();
    f.trunValues.resize(rec.valuesAt + n * stride);
    std::uint32_t* out = f.trunValues.data() + rec.valuesAt;
    // The position of each field within an entry, following kTrunEntryFields order, or -1 when
    // absent so the traf default is used. For example, with only size and flags present, sizeAt is
    // 0 and flagsAt is 1.
    const int durationAt = (flags & kTrunDuration) ? 0 : -1;
    const int sizeAt = (flags & kTrunSize) ? ((flags & kTrunDuration) ? 1 : 0) : -1;
    const int flagsAt =
        (flags & kTrunFlags) ? ((flags & kTrunDuration) ? 1 : 0) + ((flags & kTrunSize) ? 1 : 0) : -1;
    const std::size_t got = p.ForEachRun(
        first, n, width, [&](std::span<const std::uint8_t> run, std::size_t index) {
          const std::uint8_t* q = run.data();
          std::uint32_t* to = out + index * stride;
          for (std::size_t e = 0, count = run.size() / width; e < count; ++e) {
            for (std::uint32_t k = 0; k < stride; ++k, q += 4) to[k] = LoadBe32(q);
            duration += durationAt >= 0 ? to[durationAt] : c.duration;
            bytes += sizeAt >= 0 ? to[sizeAt] : c.size;
            std::uint32_t sampleFlags = flagsAt >= 0 ? to[flagsAt] : c.flags;
            // The first-sample flags replace only entry 0 of the run.
            if (index + e == 0 && (flags & kTrunFirstSampleFlags)) sampleFlags = rec.firstSampleFlags;
            sync += (sampleFlags & kSampleIsNonSync) == 0;
            to += stride;
          }
        });
    // The pool is trimmed to the entries actually read, which may be fewer than n.
    f.trunValues.resize(rec.valuesAt + got * stride);
    rec.entries = static_cast<std::uint32_t>(got);
    samples = got;
  }
  // Where the data lies: after the base data offset by the data offset, or
  // right after the previous run's data.
  TrafContext& traf = f.traf;
  // dataOffset is signed, and the cast through int64 makes a negative offset subtract under
  // unsigned wrap. For example, base 1000 and offset -8 give 992.
  rec.dataStart = (flags & kTrunDataOffset)
                      ? traf.base + static_cast<std::uint64_t>(static_cast<std::int64_t>(rec.dataOffset))
                      : traf.dataEnd;
  rec.dataBytes = bytes;
  // The next run without a data offset begins where this one's data ends.
  traf.dataEnd = rec.dataStart + bytes;
  // With no tfhd before this run, the track ID is 0.
  rec.trackId = traf.header ? traf.trackId : 0;
  rec.defaultDuration = traf.duration;
  rec.defaultSize = traf.size;
  rec.defaultFlags = traf.flags;
  rec.timed = traf.timed;
  // The post-increment makes only the first run of a traf see 0.
  rec.firstInTraf = traf.runs++ == 0;
  // This run's decode start is the traf's decode time plus the durations of the earlier runs,
  // taken before this run's duration is added below.
  rec.decodeStart = traf.decodeTime + traf.samplesDuration;
  rec.moof = t.moofCount;
  AddHeld(traf.samplesDuration, duration);
  if (traf.totals >= 0) {
    FragmentTotals& totals = f.totals[static_cast<std::size_t>(traf.totals)];
    ++totals.runs;
    AddHeld(totals.samples, samples);
    AddHeld(totals.syncSamples, sync);
    AddHeld(totals.bytes, bytes);
    AddHeld(totals.duration, duration);
  }
  return ParseStatus::kDone;
}

}  // namespace

void TrunChild(Document& doc, const BoxHeader& child, int parent) {
  RecordChild<&IsoTables::trunTable, ParseTrun>(doc, child, parent);
}

// ---- Displays ----

namespace {

const IsoTables& Tables(Document& doc) {
  return Iso(doc).tables;
}

}  // namespace

void ShowMehd(Document& doc, const IsoNodeEntry& node) {
  const MehdRecord& r = Tables(doc).mehdTable.At(node.tableIndex);
  ShowVersionFlags(doc, r.versionFlags);
  // Version 1 stores the duration in 8 bytes, otherwise in 4.
  AppendPayloadField(doc, 4, VersionOf(r.versionFlags) == 1 ? 8 : 4, "Fragment Duration : ",
                     FormatCount64(r.fragmentDuration));
}

void ShowTrex(Document& doc, const IsoNodeEntry& node) {
  const TrexRecord& r = Tables(doc).trexTable.At(node.tableIndex);
  ShowVersionFlags(doc, r.versionFlags);
  FieldCursor(doc, 4)
      .Field(4, "Track ID                         : ", FormatCount32(r.trackId))
      .Field(4, "Default Sample Description Index : ", FormatCount32(r.descriptionIndex))
      .Field(4, "Default Sample Duration          : ", FormatCount32(r.duration))
      .Field(4, "Default Sample Size              : ", FormatCount32(r.size))
      .Field(4, "Default Sample Flags             : ", SampleFlagsText(r.flags));
}

void ShowLeva(Document& doc, const IsoNodeEntry& node) {
  const LevaRecord& r = Tables(doc).levaTable.At(node.tableIndex);
  ShowVersionFlags(doc, r.versionFlags);
  AppendPayloadField(doc, 4, 1, "Level Count : ", FormatCount8(r.levelCount));
  for (std::size_t i = 0; i < r.levels.size(); ++i) {
    const LevaLevel& l = r.levels[i];
    AppendUnrangedLine(doc, "Level ", FormatEntryNumber(static_cast<std::int32_t>(i)));
    FieldCursor fields(doc, l.at);
    fields.Field(4, "   Track ID        : ", FormatCount32(l.trackId))
        .Field(1, "   Padding Flag    : ", FormatCount8(l.paddingAndType >> 7))
        .Again(1, "   Assignment Type : ", FormatCount8(l.paddingAndType & 0x7F));
    // Mirrors DecodeLeva. Type 4 shows groupingType as the sub-track ID, and types 2 and 3 show
    // nothing more.
    switch (l.paddingAndType & 0x7F) {
      case 0:
        fields.Field(4, "   Grouping Type   : ", FormatFourCCHex(l.groupingType));
        break;
      case 1:
        fields.Field(4, "   Grouping Type   : ", FormatFourCCHex(l.groupingType))
            .Field(4, "   Grouping Type Parameter : ", FormatCount32(l.parameter));
        break;
      case 4:
        fields.Field(4, "   Sub-track ID    : ", FormatCount32(l.groupingType));
        break;
      default:
        break;
    }
  }
}

void ShowMfhd(Document& doc, const IsoNodeEntry& node) {
  const MfhdRecord& r = Tables(doc).mfhdTable.At(node.tableIndex);
  ShowVersionFlags(doc, r.versionFlags);
  AppendPayloadField(doc, 4, 4, "Sequence Number : ", FormatCount32(r.sequenceNumber));
}

void ShowTfhd(Document& doc, const IsoNodeEntry& node) {
  const TfhdRecord& r = Tables(doc).tfhdTable.At(node.tableIndex);
  const std::uint32_t flags = FlagsOf(r.versionFlags);
  ShowVersionFlags(doc, r.versionFlags);
  ShowFlagNames(doc, flags, kTfhdFlagNames);
  FieldCursor fields(doc, 4);
  fields.Field(4, "Track ID                 : ", FormatCount32(r.trackId));
  if (flags & kTfhdBaseDataOffset)
    fields.Field(8, "Base Data Offset         : ", FormatCount64(r.baseDataOffset));
  if (flags & kTfhdDescriptionIndex)
    fields.Field(4, "Sample Description Index : ", FormatCount32(r.descriptionIndex));
  if (flags & kTfhdDefaultDuration)
    fields.Field(4, "Default Sample Duration  : ", FormatCount32(r.duration));
  if (flags & kTfhdDefaultSize)
    fields.Field(4, "Default Sample Size      : ", FormatCount32(r.size));
  if (flags & kTfhdDefaultFlags)
    fields.Field(4, "Default Sample Flags     : ", SampleFlagsText(r.flags));
}

void ShowTfdt(Document& doc, const IsoNodeEntry& node) {
  const TfdtRecord& r = Tables(doc).tfdtTable.At(node.tableIndex);
  ShowVersionFlags(doc, r.versionFlags);
  AppendPayloadField(doc, 4, VersionOf(r.versionFlags) == 1 ? 8 : 4,
                     "Base Media Decode Time : ", FormatCount64(r.baseMediaDecodeTime));
}

void ShowTrun(Document& doc, const IsoNodeEntry& node) {
  const IsoTables& t = Tables(doc);
  const TrunRecord& r = t.trunTable.At(node.tableIndex);
  const std::uint32_t flags = FlagsOf(r.versionFlags);
  ShowVersionFlags(doc, r.versionFlags);
  ShowFlagNames(doc, flags, kTrunFlagNames);
  FieldCursor fields(doc, 4);
  fields.Field(4, "Sample Count       : ", FormatCount32(r.sampleCount));
  if (flags & kTrunDataOffset)
    fields.Field(4, "Data Offset        : ", FormatSigned32(static_cast<std::uint32_t>(r.dataOffset)));
  if (flags & kTrunFirstSampleFlags)
    fields.Field(4, "First Sample Flags : ", SampleFlagsText(r.firstSampleFlags));
  // Data start and size are derived rather than read from the payload, so their lines have no byte
  // range.
  AppendUnrangedLine(doc, "Data Start         : ", FormatCount64(r.dataStart));
  AppendUnrangedLine(doc, "Data Size          : ", FormatCount64(r.dataBytes));
  const std::uint32_t stride = TrunEntryWidth(flags) / 4;
  // A run without entry fields, or with none read, lists no entries.
  if (stride == 0 || r.entries == 0) return;
  const auto& pool = t.fragments.trunValues;
  const std::uint64_t n = std::uint64_t{r.entries} * stride;
  // The run's values must lie within the pool before a span is made over them.
  if (r.valuesAt > pool.size() || n > pool.size() - r.valuesAt) return;
  const std::span<const std::uint32_t> values(pool.data() + r.valuesAt, static_cast<std::size_t>(n));
  // The entries' byte ranges start TrunEntriesAt(flags) bytes into the payload. Composition
  // offsets are shown signed when the version is nonzero.
  doc.descriptionLines.appendSource(std::make_shared<TrunLines>(
      values, r.entries, flags, VersionOf(r.versionFlags) != 0,
      AddOffset(doc.fieldOrigin, TrunEntriesAt(flags))));
}

}  // namespace tav
