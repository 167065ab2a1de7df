/*
 * Maps each box type, paired with the type of its container, to a row: the walk action run when
 * the walker meets that child, the display for its node, a fixed layout (sizes by version, entry
 * size and the reader of those values from the record) and an optional track slot. WalkChildren
 * passes the container's type and the child's type to BoxTable::Find. Find looks first at rows
 * added at run time, then at an open-addressed hash index over kRows that is built when the
 * program is compiled. Static asserts require that no two rows of one type name the same
 * container, so each pair resolves to at most one row. The display templates read back the record
 * the walk action stored at the node's table index.
 */
#include "iso/walk/boxes.h"

#include <array>
#include <iterator>

#include "base/bytes.h"
#include "core/document.h"
#include "iso/boxes/codec_entries.h"
#include "iso/boxes/fragments.h"
#include "iso/boxes/headers.h"
#include "iso/boxes/sample_extras.h"
#include "iso/boxes/segments.h"
#include "iso/boxes/media_info.h"
#include "iso/boxes/metadata.h"
#include "iso/boxes/more_audio_config.h"
#include "iso/boxes/text_entries.h"
#include "iso/boxes/track_extras.h"
#include "iso/boxes/object_descriptors.h"
#include "iso/boxes/opaque_boxes.h"
#include "iso/boxes/protection.h"
#include "iso/boxes/stbl.h"
#include "iso/boxes/user_data.h"
#include "iso/boxes/vvc_config.h"

namespace tav {
namespace {

// The display of a box kept in a table: its record at the node's index.
template <auto Table, auto Show>
void ShowRecord(Document& doc, const IsoNodeEntry& node) {
  // Table is a pointer to an IsoTables member. At picks the row that the walk action filled for
  // this node, and Show receives the whole record, not just its fields.
  Show(doc, (Iso(doc).tables.*Table).At(node.tableIndex));
}

template <auto Table, VisualEntryKind Kind>
void ShowVisualEntry(Document& doc, const IsoNodeEntry& node) {
  // Kind is fixed by the row, not by the table: the avc3 row reuses avc1Table with kAvc1, and the
  // encv row uses encvTable with kAvc1, so several entry types share one visual field display.
  ShowVisualEntryFields(doc, Kind, (Iso(doc).tables.*Table).At(node.tableIndex).fields);
}

template <auto Table, auto Show>
void ShowEntryFields(Document& doc, const IsoNodeEntry& node) {
  // Only the entry's own fields are passed. A configuration box kept in the same row, such as damr
  // in a samr record, is shown by its own node through ShowConfig.
  Show(doc, (Iso(doc).tables.*Table).At(node.tableIndex).fields);
}

// A configuration box's fields live in its entry's row.
template <auto Table, auto Member, auto Show>
void ShowConfig(Document& doc, const IsoNodeEntry& node) {
  // A configuration box has no table of its own: its node's tableIndex is the index of the
  // enclosing entry's row, and Member selects the decoded configuration inside that row. For
  // example, an avcC under avc1 shows avc1Table row N's Avc1Record::avcC, where N is also the avc1
  // node's index.
  Show(doc, (Iso(doc).tables.*Table).At(node.tableIndex).*Member);
}

using T = IsoTables;
using B = IsoTrackBoxes;

template <const BoxLayout& Layout>
void ShowOpaqueBox(Document& doc, const IsoNodeEntry& node) {
  // Every uuid, free, skip and wide box stores its record in the one opaqueTable. Only the Layout
  // template argument tells the field list how to read the record.
  ShowFieldList(doc, Layout, Iso(doc).tables.opaqueTable.At(node.tableIndex));
}

// A box of the listed table (iso/sample_extras.h).
template <ListedDecoder Decode>
void Listed(Document& doc, const BoxHeader& child, int parent) {
  // Every box decoded by a ListedDecoder is stored in listedTable through RecordChild with
  // ParseListedBox. The rows differ only in the Decode function they pass.
  RecordChild<&T::listedTable, ParseListedBox<Decode>>(doc, child, parent);
}

// The parameter accepts only a literal of exactly four characters plus its terminator, so a tag of
// the wrong length fails to compile. Being constexpr, it lets every row's type be folded into a
// constant.
constexpr std::uint32_t F(const char (&s)[5]) {
  return FourCC(s);
}

// Every sample-entry row names this container through In<kStsd>().
constexpr std::uint32_t kStsd = FourCC("stsd");

// stsz lists sizes only when its sample size is 0.
LayoutFields StszFields(const Document& doc, const IsoNodeEntry& node) {
  // Reads the stsz record that its parser stored at this node's index, through the document's
  // const ISO state.
  const StszRecord& r = doc.iso->tables.stszTable.At(node.tableIndex);
  // The entry count handed to the layout is the sample count only when the box lists sizes. With
  // sampleSize 0 and sampleCount 300, 300 entries of the row's 4 bytes follow the 20 fixed bytes.
  // With sampleSize 1024 the count is 0, because every sample has that one size.
  return {VersionOf(r.versionFlags), r.sampleSize == 0 ? r.sampleCount : 0, true};
}

// ctts: its version and entry count, from the listed record.
LayoutFields ListedFields(const Document& doc, const IsoNodeEntry& node) {
  // listedTable is shared by many box types, so this reader is used only by the ctts row, whose
  // decoder leaves the entry count in head[0].
  const ListedRecord& r = doc.iso->tables.listedTable.At(node.tableIndex);
  // The version comes from the stored version-and-flags word. The count then multiplies the row's
  // entry size of 8.
  return {VersionOf(r.versionFlags), r.head[0], true};
}

// A configuration box whose first field is its version byte (vpcC).
LayoutFields LeadingVersion(const Document& doc, const IsoNodeEntry& node) {
  // vpcC's records live in codecBoxTable with the other codec configuration boxes. Here field 0,
  // not a full-box header, holds the version.
  const FieldListRecord& r = doc.iso->tables.codecBoxTable.At(node.tableIndex);
  // With the vpcC row's layout {18, 20}, a value of 0 here selects the 18-byte size and 1 selects
  // the 20-byte size. No entries follow, so the count is 0.
  return {static_cast<std::uint32_t>(r.Value(0)), 0, true};
}

// One row per box type and meaning: {type, containers, walk action,
// display, fixed layout {size by version 0, by version 1, entry size,
// the record's reader}, the track's slot for it}.
// clang-format off
constexpr BoxRow kRows[] = {
    // The top of the file.
    {F("ftyp"), In<kFileLevel>(), FtypChild, ShowFtyp, {16}},
    {F("mdat"), In<kFileLevel>(), MdatChild, nullptr},
    {F("moov"), In<kFileLevel>(), MoovChild, nullptr},
    {F("udta"), In<kFileLevel, F("moov"), F("trak"), F("tref"), F("mdia"), F("minf"), F("dinf"), F("dref"), F("stbl"), F("sevc")>(), UserDataChild, nullptr},
    // Movie, track, media.
    {F("mvhd"), In<F("moov")>(), MvhdChild, ShowMvhd, {108, 120, 0, VersionFields<&T::mvhdTable>}},
    {F("iods"), In<F("moov")>(), RecordChild<&T::iodsTable, ParseIods>, ShowIods},
    {F("trak"), In<F("moov")>(), TrakChild, nullptr},
    {F("tkhd"), In<F("trak")>(), RecordChild<&T::tkhdTable, ParseTkhd>, ShowTkhd, {92, 104, 0, VersionFields<&T::tkhdTable>}},
    {F("mdia"), In<F("trak")>(), ContainerChild<&T::mdiaCount>, nullptr},
    {F("tref"), In<F("trak")>(), ContainerChild<&T::trefCount>, nullptr},
    {F("mpod"), In<F("tref")>(), RecordChild<&T::mpodTable, ParseMpod>, ShowMpod},
    {F("mdhd"), In<F("mdia")>(), RecordChild<&T::mdhdTable, ParseMdhd>, ShowMdhd, {32, 44, 0, VersionFields<&T::mdhdTable>}, &B::mdhd},
    // QuickTime files have a second handler in minf: the data handler.
    {F("hdlr"), In<F("mdia"), F("minf")>(), RecordChild<&T::hdlrTable, ParseHdlr>, ShowHdlr, {32}},
    {F("elng"), In<F("mdia")>(), CodecBoxChild<DecodeElng>, ShowCodecBox<kElngLayout>, {13}},
    {F("minf"), In<F("mdia")>(), ContainerChild<&T::minfCount>, nullptr},
    // Media information: in minf, "hint" is the hint media header.
    {F("vmhd"), In<F("minf")>(), RecordChild<&T::vmhdTable, ParseVmhd>, ShowVmhd, {20}},
    {F("smhd"), In<F("minf")>(), RecordChild<&T::smhdTable, ParseSmhd>, ShowSmhd, {16}},
    {F("hmhd"), In<F("minf")>(), RecordChild<&T::hmhdTable, ParseHmhd>, ShowHmhd, {28}},
    {F("hint"), In<F("minf")>(), RecordChild<&T::hmhdTable, ParseHmhd>, ShowHmhd, {28}},
    {F("dinf"), In<F("minf")>(), PlainContainer, nullptr},
    {F("stbl"), In<F("minf")>(), StblChild, nullptr},
    {F("dref"), In<F("dinf")>(), RecordChild<&T::drefTable, ParseDref>, ShowDref, {16}},
    {F("url "), In<F("dref")>(), RecordChild<&T::urlTable, ParseUrl>, ShowUrl, {12}},
    {F("urn "), In<F("dref")>(), UrnChild, nullptr},
    // User data: the 3GPP strings.
    {F("cprt"), In<F("udta")>(), UdtaItemChild, ShowUdtaItem},
    {F("titl"), In<F("udta")>(), UdtaItemChild, ShowUdtaItem},
    {F("auth"), In<F("udta")>(), UdtaItemChild, ShowUdtaItem},
    {F("dscp"), In<F("udta")>(), UdtaItemChild, ShowUdtaItem},
    {F("perf"), In<F("udta")>(), UdtaItemChild, ShowUdtaItem},
    {F("gnre"), In<F("udta")>(), UdtaItemChild, ShowUdtaItem},
    {F("albm"), In<F("udta")>(), UdtaItemChild, ShowUdtaItem},
    // Sample tables.
    {F("stsd"), In<F("stbl")>(), RecordChild<&T::stsdTable, ParseStsd>, ShowRecord<&T::stsdTable, ShowStsdRecord>, {16}, &B::stsd},
    {F("stsz"), In<F("stbl")>(), RecordChild<&T::stszTable, ParseStsz>, ShowRecord<&T::stszTable, ShowStszRecord>, {20, 0, 4, StszFields}, &B::stsz},
    {F("stts"), In<F("stbl")>(), EntryTableChild<&T::sttsTable, DecodeStts>, ShowRecord<&T::sttsTable, ShowSttsRecord>, {16, 0, 8, EntryFields<&T::sttsTable>}, &B::stts},
    {F("stsc"), In<F("stbl")>(), EntryTableChild<&T::stscTable, DecodeStsc>, ShowRecord<&T::stscTable, ShowStscRecord>, {16, 0, 12, EntryFields<&T::stscTable>}, &B::stsc},
    {F("stco"), In<F("stbl")>(), EntryTableChild<&T::stcoTable, DecodeStco>, ShowRecord<&T::stcoTable, ShowStcoRecord>, {16, 0, 4, EntryFields<&T::stcoTable>}, &B::stco},
    {F("co64"), In<F("stbl")>(), EntryTableChild<&T::co64Table, DecodeCo64>, ShowRecord<&T::co64Table, ShowCo64Record>, {16, 0, 8, EntryFields<&T::co64Table>}, &B::co64},
    {F("stss"), In<F("stbl")>(), RecordChild<&T::stssTable, ParseStss>, ShowRecord<&T::stssTable, ShowStssRecord>, {16, 0, 4, EntryFields<&T::stssTable>}, &B::stss},
    // Sample entries (any other entry type is a plain node of the
    // description); iso/sample_entry_types.h says what each one carries.
    {F("mp4v"), In<kStsd>(), VisualEntryChild<&T::mp4vTable, ParseMp4v>, ShowVisualEntry<&T::mp4vTable, VisualEntryKind::kMp4v>, {86}},
    {F("s263"), In<kStsd>(), VisualEntryChild<&T::s263Table, ParseS263>, ShowVisualEntry<&T::s263Table, VisualEntryKind::kS263>, {86}},
    {F("avc1"), In<kStsd>(), VisualEntryChild<&T::avc1Table, ParseAvc1>, ShowVisualEntry<&T::avc1Table, VisualEntryKind::kAvc1>, {86}},
    {F("mp4a"), In<kStsd>(), EntryChild<RecordChild<&T::mp4aTable, ParseMp4a>>, ShowEntryFields<&T::mp4aTable, ShowMp4aFields>, {36}},
    {F("sevc"), In<kStsd>(), EntryChild<RecordChild<&T::sevcTable, ParseSevc>>, ShowEntryFields<&T::sevcTable, ShowSpeechEntryFields>, {36}},
    {F("samr"), In<kStsd>(), EntryChild<RecordChild<&T::samrTable, ParseSamr>>, ShowEntryFields<&T::samrTable, ShowSpeechEntryFields>, {36}},
    {F("mp4s"), In<kStsd>(), EntryChild<RecordChild<&T::mp4sTable, ParseMp4s>>, ShowEntryFields<&T::mp4sTable, ShowMp4sFields>, {16}},
    {F("udta"), In<kStsd>(), EntryChild<UserDataChild>, nullptr},
    // Today's codecs: visual entries shown like avc1, audio entries like mp4a.
    {F("hvc1"), In<kStsd>(), VisualEntryChild<&T::codecVisualTable, ParseCodecVisual<F("hvc1")>>, ShowCodecVisualEntry, {86}},
    {F("hev1"), In<kStsd>(), VisualEntryChild<&T::codecVisualTable, ParseCodecVisual<F("hev1")>>, ShowCodecVisualEntry, {86}},
    {F("av01"), In<kStsd>(), VisualEntryChild<&T::codecVisualTable, ParseCodecVisual<F("av01")>>, ShowCodecVisualEntry, {86}},
    {F("vp08"), In<kStsd>(), VisualEntryChild<&T::codecVisualTable, ParseCodecVisual<F("vp08")>>, ShowCodecVisualEntry, {86}},
    {F("vp09"), In<kStsd>(), VisualEntryChild<&T::codecVisualTable, ParseCodecVisual<F("vp09")>>, ShowCodecVisualEntry, {86}},
    {F("mjpa"), In<kStsd>(), VisualEntryChild<&T::codecVisualTable, ParseCodecVisual<F("mjpa")>>, ShowCodecVisualEntry, {86}},
    {F("jpeg"), In<kStsd>(), VisualEntryChild<&T::codecVisualTable, ParseCodecVisual<F("jpeg")>>, ShowCodecVisualEntry, {86}},
    {F("dvh1"), In<kStsd>(), VisualEntryChild<&T::codecVisualTable, ParseCodecVisual<F("dvh1")>>, ShowCodecVisualEntry, {86}},
    {F("dvhe"), In<kStsd>(), VisualEntryChild<&T::codecVisualTable, ParseCodecVisual<F("dvhe")>>, ShowCodecVisualEntry, {86}},
    {F("vvc1"), In<kStsd>(), VisualEntryChild<&T::codecVisualTable, ParseCodecVisual<F("vvc1")>>, ShowCodecVisualEntry, {86}},
    {F("vvi1"), In<kStsd>(), VisualEntryChild<&T::codecVisualTable, ParseCodecVisual<F("vvi1")>>, ShowCodecVisualEntry, {86}},
    {F("avc3"), In<kStsd>(), VisualEntryChild<&T::avc1Table, ParseAvc3>, ShowVisualEntry<&T::avc1Table, VisualEntryKind::kAvc1>, {86}},
    {F("Opus"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("Opus")>>>, ShowCodecAudioEntry, {36}},
    {F("ac-3"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("ac-3")>>>, ShowCodecAudioEntry, {36}},
    {F("ec-3"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("ec-3")>>>, ShowCodecAudioEntry, {36}},
    {F("fLaC"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("fLaC")>>>, ShowCodecAudioEntry, {36}},
    {F("alac"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("alac")>>>, ShowCodecAudioEntry, {36}},
    {F("ipcm"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("ipcm")>>>, ShowCodecAudioEntry, {36}},
    {F("lpcm"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("lpcm")>>>, ShowCodecAudioEntry, {36}},
    {F(".mp3"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F(".mp3")>>>, ShowCodecAudioEntry, {36}},
    {F("sowt"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("sowt")>>>, ShowCodecAudioEntry, {36}},
    {F("twos"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("twos")>>>, ShowCodecAudioEntry, {36}},
    // Audio entries whose configuration (where they have one) is not decoded:
    // the entry's own channel count and rate speak for the track.
    {F("ac-4"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("ac-4")>>>, ShowCodecAudioEntry, {36}},
    {F("sawb"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("sawb")>>>, ShowCodecAudioEntry, {36}},
    {F("sqcp"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("sqcp")>>>, ShowCodecAudioEntry, {36}},
    {F("mlpa"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("mlpa")>>>, ShowCodecAudioEntry, {36}},
    {F("fpcm"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("fpcm")>>>, ShowCodecAudioEntry, {36}},
    {F("raw "), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("raw ")>>>, ShowCodecAudioEntry, {36}},
    {F("in24"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("in24")>>>, ShowCodecAudioEntry, {36}},
    {F("in32"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("in32")>>>, ShowCodecAudioEntry, {36}},
    {F("fl32"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("fl32")>>>, ShowCodecAudioEntry, {36}},
    {F("fl64"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("fl64")>>>, ShowCodecAudioEntry, {36}},
    {F("ulaw"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("ulaw")>>>, ShowCodecAudioEntry, {36}},
    {F("alaw"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("alaw")>>>, ShowCodecAudioEntry, {36}},
    {F("ima4"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("ima4")>>>, ShowCodecAudioEntry, {36}},
    {F("MAC3"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("MAC3")>>>, ShowCodecAudioEntry, {36}},
    {F("MAC6"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("MAC6")>>>, ShowCodecAudioEntry, {36}},
    {F("agsm"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("agsm")>>>, ShowCodecAudioEntry, {36}},
    {F("QDMC"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("QDMC")>>>, ShowCodecAudioEntry, {36}},
    {F("QDM2"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("QDM2")>>>, ShowCodecAudioEntry, {36}},
    {F("wma "), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("wma ")>>>, ShowCodecAudioEntry, {36}},
    {F("dtsc"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("dtsc")>>>, ShowCodecAudioEntry, {36}},
    {F("dtse"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("dtse")>>>, ShowCodecAudioEntry, {36}},
    {F("dtsh"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("dtsh")>>>, ShowCodecAudioEntry, {36}},
    {F("dtsl"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("dtsl")>>>, ShowCodecAudioEntry, {36}},
    {F("dtsx"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("dtsx")>>>, ShowCodecAudioEntry, {36}},
    {F("mha1"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("mha1")>>>, ShowCodecAudioEntry, {36}},
    {F("mha2"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("mha2")>>>, ShowCodecAudioEntry, {36}},
    {F("mhm1"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("mhm1")>>>, ShowCodecAudioEntry, {36}},
    {F("mhm2"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("mhm2")>>>, ShowCodecAudioEntry, {36}},
    {F("iamf"), In<kStsd>(), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("iamf")>>>, ShowCodecAudioEntry, {36}},
    // Inside the entries: configuration boxes and descriptors.
    {F("esds"), In<F("mp4v"), F("mp4s"), F("encv")>(), RecordChild<&T::esdsTable, ParseEsds>, ShowRecord<&T::esdsTable, ShowEsdsRecord>},
    // QuickTime sound entries keep their esds in a wave box, one level deep.
    {F("esds"), In<F("mp4a"), F("wave"), F("enca")>(), RecordChild<&T::esdsTable, ParseAudioEsds>, ShowRecord<&T::esdsTable, ShowEsdsRecord>},
    {F("wave"), In<F("mp4a"), F("alac")>(), PlainContainer, nullptr},
    {F("avcC"), In<F("avc1"), F("avc3")>(), ConfigChild<&T::avc1Table, &Avc1Record::avcCBox, ParseAvcC>, ShowConfig<&T::avc1Table, &Avc1Record::avcC, ShowAvcCFields>, {15}},
    {F("d263"), In<F("s263")>(), nullptr, ShowConfig<&T::s263Table, &S263Record::d263, ShowD263Fields>, {15}},
    {F("damr"), In<F("samr")>(), nullptr, ShowConfig<&T::samrTable, &SamrRecord::damr, ShowDamrFields>, {17}},
    {F("devc"), In<F("sevc")>(), ConfigChild<&T::sevcTable, &SevcRecord::devcBox, ParseDevc>, ShowConfig<&T::sevcTable, &SevcRecord::devc, ShowDevcFields>, {14}},
    // The configuration boxes of today's codecs; in an encrypted entry,
    // those of the entry it wraps (its frma names the type).
    {F("hvcC"), In<F("hvc1"), F("hev1"), F("dvh1"), F("dvhe"), F("encv")>(), CodecBoxChild<DecodeHvcC, NoteHvcC>, ShowCodecBox<kHvcCLayout>, {31}},
    {F("vvcC"), In<F("vvc1"), F("vvi1"), F("encv")>(), CodecBoxChild<DecodeVvcC, NoteVvcC>, ShowCodecBox<kVvcCLayout>, {14}},
    {F("av1C"), In<F("av01"), F("encv")>(), CodecBoxChild<DecodeAv1C, NoteAv1C>, ShowCodecBox<kAv1CLayout>, {12}},
    {F("vpcC"), In<F("vp08"), F("vp09"), F("encv")>(), CodecBoxChild<DecodeVpcC, NoteVpcC>, ShowCodecBox<kVpcCLayout>, {18, 20, 0, LeadingVersion}},
    // Dolby Vision: its own profile in dvh1 and dvhe; in an HEVC or AV1
    // entry the stream plays without it and keeps that codec's profile.
    {F("dvcC"), In<F("dvh1"), F("dvhe")>(), CodecBoxChild<DecodeDovi, NoteDovi>, ShowCodecBox<kDoviLayout>, {32}},
    {F("dvvC"), In<F("dvh1"), F("dvhe")>(), CodecBoxChild<DecodeDovi, NoteDovi>, ShowCodecBox<kDoviLayout>},
    {F("dvcC"), In<F("hvc1"), F("hev1")>(), CodecBoxChild<DecodeDovi>, ShowCodecBox<kDoviLayout>},
    {F("dvvC"), In<F("hvc1"), F("hev1"), F("av01")>(), CodecBoxChild<DecodeDovi>, ShowCodecBox<kDoviLayout>},
    // sv3d: spherical video.
    {F("svhd"), In<F("sv3d")>(), CodecBoxChild<DecodeSvhd>, ShowCodecBox<kSvhdLayout>},
    {F("proj"), In<F("sv3d")>(), PlainContainer, nullptr},
    {F("prhd"), In<F("proj")>(), CodecBoxChild<DecodePrhd>, ShowCodecBox<kPrhdLayout>},
    {F("equi"), In<F("proj")>(), CodecBoxChild<DecodeEqui>, ShowCodecBox<kEquiLayout>},
    {F("cbmp"), In<F("proj")>(), CodecBoxChild<DecodeCbmp>, ShowCodecBox<kCbmpLayout>},
    {F("dOps"), In<F("Opus"), F("enca")>(), CodecBoxChild<DecodeDOps, NoteDOps>, ShowCodecBox<kDOpsLayout>, {19}},
    {F("dac3"), In<F("ac-3"), F("enca")>(), CodecBoxChild<DecodeDac3, NoteDac3>, ShowCodecBox<kDac3Layout>, {11}},
    {F("dec3"), In<F("ec-3"), F("enca")>(), CodecBoxChild<DecodeDec3, NoteDec3>, ShowCodecBox<kDec3Layout>, {13}},
    {F("dfLa"), In<F("fLaC"), F("enca")>(), CodecBoxChild<DecodeDfLa, NoteDfLa>, ShowCodecBox<kDfLaLayout>},
    {F("alac"), In<F("alac")>(), CodecBoxChild<DecodeAlac, NoteAlac>, ShowCodecBox<kAlacLayout>, {36}},
    // QuickTime sound entries of version 1 keep the ALAC box in a wave box.
    {F("alac"), In<F("wave")>(), CodecBoxChild<DecodeAlac, NoteAlac>, ShowCodecBox<kAlacLayout>},
    {F("pcmC"), In<F("ipcm")>(), CodecBoxChild<DecodePcmC>, ShowCodecBox<kPcmCLayout>, {14}},
    // The configurations of the audio entries whose streams are named, not decoded.
    {F("dac4"), In<F("ac-4"), F("enca")>(), CodecBoxChild<DecodeDac4, NoteDac4>, ShowCodecBox<kDac4Layout>, {11}},
    {F("ddts"), In<F("dtsc"), F("dtse"), F("dtsh"), F("dtsl"), F("enca")>(), CodecBoxChild<DecodeDdts, NoteDdts>, ShowCodecBox<kDdtsLayout>, {28}},
    {F("udts"), In<F("dtsx"), F("enca")>(), CodecBoxChild<DecodeUdts>, ShowCodecBox<kUdtsLayout>, {16}},
    {F("dmlp"), In<F("mlpa"), F("enca")>(), CodecBoxChild<DecodeDmlp>, ShowCodecBox<kDmlpLayout>, {18}},
    {F("mhaC"), In<F("mha1"), F("mha2"), F("mhm1"), F("mhm2"), F("enca")>(), CodecBoxChild<DecodeMhaC>, ShowCodecBox<kMhaCLayout>, {13}},
    {F("iacb"), In<F("iamf"), F("enca")>(), CodecBoxChild<DecodeIacb>, ShowCodecBox<kIacbLayout>},
    // Text, subtitle, caption and timecode entries, their boxes, and the
    // labels of text and metadata entries.
    {F("tx3g"), In<kStsd>(), FieldListEntryChild<DecodeTx3g>, ShowCodecBox<kTx3gLayout>, {46}},
    {F("wvtt"), In<kStsd>(), FieldListEntryChild<DecodePlainEntry>, ShowCodecBox<kPlainEntryLayout>, {16}},
    {F("c608"), In<kStsd>(), FieldListEntryChild<DecodePlainEntry>, ShowCodecBox<kPlainEntryLayout>, {16}},
    {F("c708"), In<kStsd>(), FieldListEntryChild<DecodePlainEntry>, ShowCodecBox<kPlainEntryLayout>, {16}},
    {F("stpp"), In<kStsd>(), FieldListEntryChild<DecodeStpp>, ShowCodecBox<kStppLayout>},
    {F("tmcd"), In<kStsd>(), FieldListEntryChild<DecodeTmcd>, ShowCodecBox<kTmcdLayout>, {34}},
    {F("ftab"), In<F("tx3g")>(), CodecBoxChild<DecodeFtab>, ShowCodecBox<kFtabLayout>, {10}},
    {F("vttC"), In<F("wvtt")>(), CodecBoxChild<DecodeBoxText>, ShowCodecBox<kBoxTextLayout>},
    {F("vlab"), In<F("wvtt")>(), CodecBoxChild<DecodeBoxText>, ShowCodecBox<kBoxTextLayout>},
    {F("txtC"), In<F("stpp"), F("mett"), F("sbtt"), F("stxt")>(), CodecBoxChild<DecodeFullBoxText>, ShowCodecBox<kFullBoxTextLayout>, {12}},
    {F("mime"), In<F("stpp"), F("mett"), F("sbtt"), F("stxt"), F("urim")>(), CodecBoxChild<DecodeFullBoxText>, ShowCodecBox<kFullBoxTextLayout>, {12}},
    {F("uri "), In<F("urim")>(), CodecBoxChild<DecodeFullBoxText>, ShowCodecBox<kFullBoxTextLayout>, {12}},
    {F("uriI"), In<F("urim")>(), CodecBoxChild<DecodeBoxBytes>, ShowCodecBox<kBoxBytesLayout>},
    {F("urim"), In<kStsd>(), FieldListEntryChild<DecodePlainEntry>, ShowCodecBox<kPlainEntryLayout>, {16}},
    // Metadata, simple text and hint entries; a hint entry's boxes.
    {F("mett"), In<kStsd>(), FieldListEntryChild<DecodeTwoStringEntry>, ShowCodecBox<kTwoStringEntryLayout>},
    {F("stxt"), In<kStsd>(), FieldListEntryChild<DecodeTwoStringEntry>, ShowCodecBox<kTwoStringEntryLayout>},
    {F("sbtt"), In<kStsd>(), FieldListEntryChild<DecodeTwoStringEntry>, ShowCodecBox<kTwoStringEntryLayout>},
    {F("metx"), In<kStsd>(), FieldListEntryChild<DecodeMetx>, ShowCodecBox<kMetxLayout>},
    {F("rtp "), In<kStsd>(), FieldListEntryChild<DecodeRtpEntry>, ShowCodecBox<kRtpEntryLayout>, {24}},
    {F("srtp"), In<kStsd>(), FieldListEntryChild<DecodeRtpEntry>, ShowCodecBox<kRtpEntryLayout>, {24}},
    {F("tims"), In<F("rtp "), F("srtp")>(), CodecBoxChild<DecodeU32>, ShowCodecBox<kHintU32Layout>, {12}},
    {F("tsro"), In<F("rtp "), F("srtp")>(), CodecBoxChild<DecodeU32>, ShowCodecBox<kHintS32Layout>, {12}},
    {F("snro"), In<F("rtp "), F("srtp")>(), CodecBoxChild<DecodeU32>, ShowCodecBox<kHintS32Layout>, {12}},
    // Camera and vendor user data: QuickTime text items, GoPro's boxes.
    {F("\xA9" "nam"), In<F("udta")>(), CodecBoxChild<DecodeQtText>, ShowCodecBox<kQtTextLayout>, {12}},
    {F("\xA9" "day"), In<F("udta")>(), CodecBoxChild<DecodeQtText>, ShowCodecBox<kQtTextLayout>, {12}},
    {F("\xA9" "mak"), In<F("udta")>(), CodecBoxChild<DecodeQtText>, ShowCodecBox<kQtTextLayout>, {12}},
    {F("\xA9" "mod"), In<F("udta")>(), CodecBoxChild<DecodeQtText>, ShowCodecBox<kQtTextLayout>, {12}},
    {F("\xA9" "swr"), In<F("udta")>(), CodecBoxChild<DecodeQtText>, ShowCodecBox<kQtTextLayout>, {12}},
    {F("\xA9" "xyz"), In<F("udta")>(), CodecBoxChild<DecodeQtText>, ShowCodecBox<kQtTextLayout>, {12}},
    {F("\xA9" "cmt"), In<F("udta")>(), CodecBoxChild<DecodeQtText>, ShowCodecBox<kQtTextLayout>, {12}},
    {F("\xA9" "too"), In<F("udta")>(), CodecBoxChild<DecodeQtText>, ShowCodecBox<kQtTextLayout>, {12}},
    {F("\xA9" "ART"), In<F("udta")>(), CodecBoxChild<DecodeQtText>, ShowCodecBox<kQtTextLayout>, {12}},
    {F("\xA9" "alb"), In<F("udta")>(), CodecBoxChild<DecodeQtText>, ShowCodecBox<kQtTextLayout>, {12}},
    {F("\xA9" "des"), In<F("udta")>(), CodecBoxChild<DecodeQtText>, ShowCodecBox<kQtTextLayout>, {12}},
    {F("\xA9" "inf"), In<F("udta")>(), CodecBoxChild<DecodeQtText>, ShowCodecBox<kQtTextLayout>, {12}},
    {F("\xA9" "req"), In<F("udta")>(), CodecBoxChild<DecodeQtText>, ShowCodecBox<kQtTextLayout>, {12}},
    {F("\xA9" "fmt"), In<F("udta")>(), CodecBoxChild<DecodeQtText>, ShowCodecBox<kQtTextLayout>, {12}},
    {F("\xA9" "src"), In<F("udta")>(), CodecBoxChild<DecodeQtText>, ShowCodecBox<kQtTextLayout>, {12}},
    {F("\xA9" "wrt"), In<F("udta")>(), CodecBoxChild<DecodeQtText>, ShowCodecBox<kQtTextLayout>, {12}},
    {F("\xA9" "cpy"), In<F("udta")>(), CodecBoxChild<DecodeQtText>, ShowCodecBox<kQtTextLayout>, {12}},
    {F("\xA9" "dir"), In<F("udta")>(), CodecBoxChild<DecodeQtText>, ShowCodecBox<kQtTextLayout>, {12}},
    {F("\xA9" "prd"), In<F("udta")>(), CodecBoxChild<DecodeQtText>, ShowCodecBox<kQtTextLayout>, {12}},
    {F("FIRM"), In<F("udta")>(), CodecBoxChild<DecodeBoxText>, ShowCodecBox<kBoxTextLayout>},
    {F("LENS"), In<F("udta")>(), CodecBoxChild<DecodeBoxText>, ShowCodecBox<kBoxTextLayout>},
    {F("CAME"), In<F("udta")>(), CodecBoxChild<DecodeBoxBytes>, ShowCodecBox<kBoxBytesLayout>},
    {F("SETT"), In<F("udta")>(), CodecBoxChild<DecodeBoxBytes>, ShowCodecBox<kBoxBytesLayout>},
    {F("MUID"), In<F("udta")>(), CodecBoxChild<DecodeBoxBytes>, ShowCodecBox<kBoxBytesLayout>},
    {F("HMMT"), In<F("udta")>(), CodecBoxChild<DecodeBoxBytes>, ShowCodecBox<kBoxBytesLayout>},
    {F("BCID"), In<F("udta")>(), CodecBoxChild<DecodeBoxBytes>, ShowCodecBox<kBoxBytesLayout>},
    {F("GUMI"), In<F("udta")>(), CodecBoxChild<DecodeBoxBytes>, ShowCodecBox<kBoxBytesLayout>},
    // Track labels in the track's user data, and the chapter track reference.
    {F("kind"), In<F("udta")>(), CodecBoxChild<DecodeKind>, ShowCodecBox<kKindLayout>, {14}},
    {F("tsel"), In<F("udta")>(), CodecBoxChild<DecodeTsel>, ShowCodecBox<kTselLayout>, {16}},
    {F("chap"), In<F("tref")>(), CodecBoxChild<DecodeTrackIds>, ShowCodecBox<kTrackIdsLayout>, {12}},
    // The other track references: the track IDs each names.
    {F("hint"), In<F("tref")>(), CodecBoxChild<DecodeTrackIds>, ShowCodecBox<kTrackIdsLayout>, {12}},
    {F("cdsc"), In<F("tref")>(), CodecBoxChild<DecodeTrackIds>, ShowCodecBox<kTrackIdsLayout>, {12}},
    {F("font"), In<F("tref")>(), CodecBoxChild<DecodeTrackIds>, ShowCodecBox<kTrackIdsLayout>, {12}},
    {F("hind"), In<F("tref")>(), CodecBoxChild<DecodeTrackIds>, ShowCodecBox<kTrackIdsLayout>, {12}},
    {F("vdep"), In<F("tref")>(), CodecBoxChild<DecodeTrackIds>, ShowCodecBox<kTrackIdsLayout>, {12}},
    {F("vplx"), In<F("tref")>(), CodecBoxChild<DecodeTrackIds>, ShowCodecBox<kTrackIdsLayout>, {12}},
    {F("subt"), In<F("tref")>(), CodecBoxChild<DecodeTrackIds>, ShowCodecBox<kTrackIdsLayout>, {12}},
    {F("sync"), In<F("tref")>(), CodecBoxChild<DecodeTrackIds>, ShowCodecBox<kTrackIdsLayout>, {12}},
    {F("tmcd"), In<F("tref")>(), CodecBoxChild<DecodeTrackIds>, ShowCodecBox<kTrackIdsLayout>, {12}},
    {F("forc"), In<F("tref")>(), CodecBoxChild<DecodeTrackIds>, ShowCodecBox<kTrackIdsLayout>, {12}},
    {F("folw"), In<F("tref")>(), CodecBoxChild<DecodeTrackIds>, ShowCodecBox<kTrackIdsLayout>, {12}},
    {F("scpt"), In<F("tref")>(), CodecBoxChild<DecodeTrackIds>, ShowCodecBox<kTrackIdsLayout>, {12}},
    {F("ssrc"), In<F("tref")>(), CodecBoxChild<DecodeTrackIds>, ShowCodecBox<kTrackIdsLayout>, {12}},
    {F("dpnd"), In<F("tref")>(), CodecBoxChild<DecodeTrackIds>, ShowCodecBox<kTrackIdsLayout>, {12}},
    {F("ipir"), In<F("tref")>(), CodecBoxChild<DecodeTrackIds>, ShowCodecBox<kTrackIdsLayout>, {12}},
    {F("thmb"), In<F("tref")>(), CodecBoxChild<DecodeTrackIds>, ShowCodecBox<kTrackIdsLayout>, {12}},
    {F("auxl"), In<F("tref")>(), CodecBoxChild<DecodeTrackIds>, ShowCodecBox<kTrackIdsLayout>, {12}},
    {F("sbas"), In<F("tref")>(), CodecBoxChild<DecodeTrackIds>, ShowCodecBox<kTrackIdsLayout>, {12}},
    {F("scal"), In<F("tref")>(), CodecBoxChild<DecodeTrackIds>, ShowCodecBox<kTrackIdsLayout>, {12}},
    // The boxes that ride along in sample entries, in every entry of their
    // media whose row says so: colour, pixel aspect, clean aperture, bit
    // rate, fields, HDR metadata and stereo or spherical video in the
    // visual ones; bit rate and channel layout in the audio ones.
    {F("colr"), kInVisualEntries, CodecBoxChild<DecodeColr>, ShowCodecBox<kColrLayout>},
    {F("pasp"), kInVisualEntries, CodecBoxChild<DecodePasp>, ShowCodecBox<kPaspLayout>, {16}},
    {F("clap"), kInVisualEntries, CodecBoxChild<DecodeClap>, ShowCodecBox<kClapLayout>, {40}},
    {F("btrt"), kInEntries, CodecBoxChild<DecodeBtrt>, ShowCodecBox<kBtrtLayout>, {20}},
    {F("fiel"), kInVisualEntries, CodecBoxChild<DecodeFiel>, ShowCodecBox<kFielLayout>, {10}},
    {F("mdcv"), kInVisualEntries, CodecBoxChild<DecodeMdcv>, ShowCodecBox<kMdcvLayout>, {32}},
    {F("clli"), kInVisualEntries, CodecBoxChild<DecodeClli>, ShowCodecBox<kClliLayout>, {12}},
    {F("st3d"), kInVisualEntries, CodecBoxChild<DecodeSt3d>, ShowCodecBox<kSt3dLayout>, {13}},
    {F("sv3d"), kInVisualEntries, PlainContainer, nullptr},
    {F("chnl"), kInAudioEntries, RecordChild<&T::codecBoxTable, ParseChnl>, ShowCodecBox<kChnlLayout>},
    // Movie extends: the defaults of each track's fragment samples.
    {F("mvex"), In<F("moov")>(), PlainContainer, nullptr},
    {F("mehd"), In<F("mvex")>(), TableChild<&T::mehdTable, DecodeMehd>, ShowMehd, {16, 20, 0, VersionFields<&T::mehdTable>}},
    {F("trex"), In<F("mvex")>(), TableChild<&T::trexTable, DecodeTrex>, ShowTrex, {32}},
    {F("leva"), In<F("mvex")>(), TableChild<&T::levaTable, DecodeLeva>, ShowLeva},
    // Movie fragments and their track fragments.
    {F("moof"), In<kFileLevel>(), MoofChild, nullptr},
    {F("mfhd"), In<F("moof")>(), TableChild<&T::mfhdTable, DecodeMfhd>, ShowMfhd, {16}},
    {F("traf"), In<F("moof")>(), TrafChild, nullptr},
    {F("tfhd"), In<F("traf")>(), TfhdChild, ShowTfhd},
    {F("tfdt"), In<F("traf")>(), TfdtChild, ShowTfdt, {16, 20, 0, VersionFields<&T::tfdtTable>}},
    {F("trun"), In<F("traf")>(), TrunChild, ShowTrun},
    // Edit lists, and the tables beside the sample tables: in a sample
    // table, and those a track fragment may carry.
    {F("edts"), In<F("trak")>(), PlainContainer, nullptr},
    {F("elst"), In<F("edts")>(), Listed<DecodeElst>, ShowElst, {}, &B::elst},
    {F("ctts"), In<F("stbl")>(), Listed<DecodeCtts>, ShowCtts, {16, 0, 8, ListedFields}, &B::ctts},
    {F("cslg"), In<F("stbl")>(), Listed<DecodeCslg>, ShowCslg},
    {F("sdtp"), In<F("stbl")>(), Listed<DecodeSdtp>, ShowSdtp, {}, &B::sdtp},
    {F("sdtp"), In<F("traf")>(), Listed<DecodeSdtp>, ShowSdtp},
    {F("stz2"), In<F("stbl")>(), RecordChild<&T::listedTable, ParseStz2>, ShowStz2, {}, &B::stz2},
    {F("padb"), In<F("stbl")>(), Listed<DecodePadb>, ShowPadb},
    {F("stsh"), In<F("stbl")>(), Listed<DecodeStsh>, ShowStsh},
    {F("stdp"), In<F("stbl")>(), Listed<DecodeStdp>, ShowStdp},
    {F("sbgp"), In<F("stbl"), F("traf")>(), Listed<DecodeSbgp>, ShowSbgp},
    {F("sgpd"), In<F("stbl"), F("traf")>(), Listed<DecodeSgpd>, ShowSgpd},
    {F("saiz"), In<F("stbl"), F("traf")>(), Listed<DecodeSaiz>, ShowSaiz},
    {F("saio"), In<F("stbl"), F("traf")>(), Listed<DecodeSaio>, ShowSaio},
    {F("subs"), In<F("stbl"), F("traf")>(), Listed<DecodeSubs>, ShowSubs},
    // Chapters in user data; QuickTime track aperture dimensions; a hint
    // track's information and statistics.
    {F("chpl"), In<F("udta")>(), CodecBoxChild<DecodeChpl>, ShowCodecBox<kChplLayout>, {13}},
    {F("tapt"), In<F("trak")>(), PlainContainer, nullptr},
    {F("clef"), In<F("tapt")>(), CodecBoxChild<DecodeAperture>, ShowCodecBox<kApertureLayout>, {20}},
    {F("prof"), In<F("tapt")>(), CodecBoxChild<DecodeAperture>, ShowCodecBox<kApertureLayout>, {20}},
    {F("enof"), In<F("tapt")>(), CodecBoxChild<DecodeAperture>, ShowCodecBox<kApertureLayout>, {20}},
    {F("hnti"), In<F("udta")>(), PlainContainer, nullptr},
    {F("sdp "), In<F("hnti")>(), CodecBoxChild<DecodeSdp>, ShowCodecBox<kSdpLayout>},
    {F("rtp "), In<F("hnti")>(), CodecBoxChild<DecodeRtp>, ShowCodecBox<kRtpLayout>, {12}},
    {F("hinf"), In<F("udta")>(), PlainContainer, nullptr},
    {F("trpy"), In<F("hinf")>(), CodecBoxChild<DecodeHintCount64>, ShowCodecBox<kHintCount64Layout>, {16}},
    {F("nump"), In<F("hinf")>(), CodecBoxChild<DecodeHintCount64>, ShowCodecBox<kHintCount64Layout>, {16}},
    {F("tpyl"), In<F("hinf")>(), CodecBoxChild<DecodeHintCount64>, ShowCodecBox<kHintCount64Layout>, {16}},
    {F("dmed"), In<F("hinf")>(), CodecBoxChild<DecodeHintCount64>, ShowCodecBox<kHintCount64Layout>, {16}},
    {F("dimm"), In<F("hinf")>(), CodecBoxChild<DecodeHintCount64>, ShowCodecBox<kHintCount64Layout>, {16}},
    {F("drep"), In<F("hinf")>(), CodecBoxChild<DecodeHintCount64>, ShowCodecBox<kHintCount64Layout>, {16}},
    {F("totl"), In<F("hinf")>(), CodecBoxChild<DecodeHintCount32>, ShowCodecBox<kHintCount32Layout>, {12}},
    {F("npck"), In<F("hinf")>(), CodecBoxChild<DecodeHintCount32>, ShowCodecBox<kHintCount32Layout>, {12}},
    {F("tpay"), In<F("hinf")>(), CodecBoxChild<DecodeHintCount32>, ShowCodecBox<kHintCount32Layout>, {12}},
    {F("pmax"), In<F("hinf")>(), CodecBoxChild<DecodeHintCount32>, ShowCodecBox<kHintCount32Layout>, {12}},
    {F("dmax"), In<F("hinf")>(), CodecBoxChild<DecodeHintCount32>, ShowCodecBox<kHintCount32Layout>, {12}},
    {F("tmin"), In<F("hinf")>(), CodecBoxChild<DecodeHintCount32>, ShowCodecBox<kHintSigned32Layout>, {12}},
    {F("tmax"), In<F("hinf")>(), CodecBoxChild<DecodeHintCount32>, ShowCodecBox<kHintSigned32Layout>, {12}},
    {F("maxr"), In<F("hinf")>(), CodecBoxChild<DecodeMaxr>, ShowCodecBox<kMaxrLayout>, {16}},
    {F("payt"), In<F("hinf")>(), CodecBoxChild<DecodePayt>, ShowCodecBox<kPaytLayout>, {13}},
    // Boxes of others' contents: user types (XMP and spherical metadata
    // named, their XML as text) and padding; the first 64 KiB of each.
    {F("uuid"), In<kFileLevel, F("moov"), F("trak"), F("mdia"), F("minf"), F("stbl"), F("udta"), F("edts"), F("dinf"), F("mvex"), F("moof"), F("traf"), F("meta")>(), RecordChild<&T::opaqueTable, ParseCappedUuid>, ShowOpaqueBox<kUuidLayout>, {24}},
    {F("free"), In<kFileLevel, F("moov"), F("trak"), F("mdia"), F("minf"), F("stbl"), F("udta"), F("edts"), F("dinf"), F("mvex"), F("moof"), F("traf"), F("meta")>(), RecordChild<&T::opaqueTable, ParseCappedPadding>, ShowOpaqueBox<kPaddingLayout>},
    {F("skip"), In<kFileLevel, F("moov"), F("trak"), F("mdia"), F("minf"), F("stbl"), F("udta"), F("edts"), F("dinf"), F("mvex"), F("moof"), F("traf"), F("meta")>(), RecordChild<&T::opaqueTable, ParseCappedPadding>, ShowOpaqueBox<kPaddingLayout>},
    {F("wide"), In<kFileLevel, F("moov"), F("trak"), F("mdia"), F("minf"), F("stbl"), F("udta"), F("edts"), F("dinf"), F("mvex"), F("moof"), F("traf"), F("meta")>(), RecordChild<&T::opaqueTable, ParseCappedPadding>, ShowOpaqueBox<kPaddingLayout>},
    // Segments and random access.
    {F("styp"), In<kFileLevel>(), Listed<DecodeStyp>, ShowStyp},
    {F("sidx"), In<kFileLevel>(), Listed<DecodeSidx>, ShowSidx},
    {F("ssix"), In<kFileLevel>(), Listed<DecodeSsix>, ShowSsix},
    {F("emsg"), In<kFileLevel>(), Listed<DecodeEmsg>, ShowEmsg},
    {F("prft"), In<kFileLevel>(), Listed<DecodePrft>, ShowPrft},
    {F("mfra"), In<kFileLevel>(), PlainContainer, nullptr},
    {F("tfra"), In<F("mfra")>(), Listed<DecodeTfra>, ShowTfra},
    {F("mfro"), In<F("mfra")>(), Listed<DecodeMfro>, ShowMfro},
    // Metadata: in the movie, a track or user data; ilst items of any type.
    {F("meta"), In<F("moov"), F("trak"), F("udta")>(), MetaChild, ShowMeta},
    {F("hdlr"), In<F("meta")>(), MetaHdlrChild, ShowHdlr},
    {F("ilst"), In<F("meta")>(), IlstChild, nullptr},
    {F("keys"), In<F("meta")>(), Listed<DecodeKeys>, ShowKeys},
    {F("data"), In<kIlstItem>(), IlstDataChild, ShowIlstData},
    {F("mean"), In<kIlstItem>(), Listed<DecodeMeanName>, ShowMeanName},
    {F("name"), In<kIlstItem>(), Listed<DecodeMeanName>, ShowMeanName},
    // Protected media: the encrypted entries hold the wrapped entry's boxes
    // and the scheme information.
    {F("encv"), In<kStsd>(), VisualEntryChild<&T::encvTable, ParseEncv>, ShowVisualEntry<&T::encvTable, VisualEntryKind::kAvc1>, {86}},
    {F("enca"), In<kStsd>(), EntryChild<RecordChild<&T::encaTable, ParseEnca>>, ShowEntryFields<&T::encaTable, ShowMp4aFields>, {36}},
    {F("avcC"), In<F("encv")>(), ConfigChild<&T::encvTable, &Avc1Record::avcCBox, ParseEncvAvcC>, ShowConfig<&T::encvTable, &Avc1Record::avcC, ShowAvcCFields>, {15}},
    {F("sinf"), In<F("encv"), F("enca")>(), PlainContainer, nullptr},
    {F("frma"), In<F("sinf")>(), RecordChild<&T::listedTable, ParseFrma>, ShowFrma},
    {F("schm"), In<F("sinf")>(), Listed<DecodeSchm>, ShowSchm},
    {F("schi"), In<F("sinf")>(), PlainContainer, nullptr},
    {F("tenc"), In<F("schi")>(), TencChild, ShowTenc},
    {F("pssh"), In<F("moov"), F("moof")>(), Listed<DecodePssh>, ShowPssh},
    {F("senc"), In<F("traf"), F("stbl")>(), SencChild, ShowSenc},
};
// clang-format on

// Two rows of one type share no container: each (container, type) pair
// has one meaning.
constexpr bool Overlap(const Parents& a, const Parents& b) {
  // entries is a set of bits naming groups of sample entries, such as kInVisualEntries. If the two
  // lists share any group, they overlap without any listed type being checked.
  if (a.entries & b.entries) return true;
  // Each side's listed types are tested with the other side's Has, in both directions, so the
  // answer does not depend on the order of the arguments.
  for (std::uint8_t i = 0; i < a.count; ++i)
    if (b.Has(a.types[i])) return true;
  for (std::uint8_t i = 0; i < b.count; ++i)
    if (a.Has(b.types[i])) return true;
  return false;
}

// Compares every pair of rows once when the program is compiled. The two esds rows pass: one lists
// mp4v, mp4s and encv, the other mp4a, wave and enca. Adding enca to the first row would make this
// return false, and the assert below would stop the build.
constexpr bool EachPairOnce() {
  for (std::size_t i = 0; i < std::size(kRows); ++i)
    for (std::size_t j = i + 1; j < std::size(kRows); ++j)
      if (kRows[i].type == kRows[j].type && Overlap(kRows[i].parents, kRows[j].parents))
        return false;
  // Reaching this point means no type has two rows that accept one container. Find can therefore
  // return the first matching row without any ambiguity.
  return true;
}
// This assert is what makes a (container, type) pair name at most one program row. It also lets
// FindProgramRow stop at the first match.
static_assert(EachPairOnce(), "two rows of one box type name the same container");


// An open-addressed table from each type to its rows (the rows of one type
// in table order), made when the program is compiled: a file of 700,000
// boxes looks each one up, and nothing is sorted when the program starts.
struct RowIndex {
  // This is the number of rows in kRows, counted when the program is compiled. It sizes the rows
  // array and bounds the number of distinct types.
  static constexpr std::size_t kRowCount = std::size(kRows);
  static constexpr std::size_t kSlots = 1024;  // a power of two, over twice the types
  std::array<std::uint32_t, kSlots> types{};  // 0: an empty slot (no row has type 0)
  std::array<std::uint16_t, kSlots> first{};  // where the type's rows start in `rows`
  // The number of rows a type has. For example, alac has three rows (as a sample entry, inside
  // alac and inside wave), and hdlr has two.
  std::array<std::uint16_t, kSlots> count{};
  // Each row index appears exactly once, because each type's rows are gathered once, so the array
  // is exactly as long as kRows.
  std::array<std::uint16_t, kRowCount> rows{};

  // The shift below keeps the top 10 bits of the 32-bit product, since 32 minus 22 is 10. That
  // gives a slot from 0 to 1023, so this shift must change together with kSlots.
  static constexpr std::size_t Slot(std::uint32_t type) {
    // Multiplying by the odd constant modulo 2^32 spreads the tag's bytes into the high bits,
    // which are the bits kept.
    return static_cast<std::uint32_t>(type * 0x9E3779B1u) >> 22;
  }
};
// first, count and rows hold row numbers in 16 bits, so the table must stay below 65535 rows.
static_assert(std::size(kRows) < 0xFFFF);
// Over twice the types (the rows bound them): a lookup stops at an empty slot soon.
static_assert(RowIndex::kSlots >= 2 * std::size(kRows));

// Uses linear probing. The first row of a type claims a slot and gathers all of that type's rows
// into `rows`; later rows of the same type find that slot and are skipped.
constexpr RowIndex MakeRowIndex() {
  RowIndex index;
  std::size_t placed = 0;
  // The rows are visited in table order, so each type's group in `rows` keeps the order in which
  // its rows appear in kRows.
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    const std::uint32_t type = kRows[i].type;
    std::size_t slot = RowIndex::Slot(type);
    // Probing always ends: with more than twice as many slots as rows, an empty slot or the type's
    // own slot is always reached.
    while (index.types[slot] != 0 && index.types[slot] != type)
      slot = (slot + 1) % RowIndex::kSlots;
    if (index.types[slot] == type) continue;  // placed with the type's first row
    index.types[slot] = type;
    index.first[slot] = static_cast<std::uint16_t>(placed);
    // The scan starts at i because i is the type's first row, so no earlier row can share the
    // type.
    for (std::size_t j = i; j < std::size(kRows); ++j)
      if (kRows[j].type == type) index.rows[placed++] = static_cast<std::uint16_t>(j);
    // placed only grows, so this difference is the size of the group just gathered. For esds it is
    // 2.
    index.count[slot] = static_cast<std::uint16_t>(placed - index.first[slot]);
  }
  return index;
}

// The index is built while compiling, so a lookup at run time costs only hashing and probing, with
// no setup when the program starts.
constexpr RowIndex kRowIndex = MakeRowIndex();

// Probes from the type's slot until it reaches an empty slot. At the type's own slot it returns
// the first of that type's rows whose parents include the container. An hdlr under stbl finds the
// hdlr slot, but neither hdlr row lists stbl, so it returns nullptr and WalkChildren runs its
// fallback action.
const BoxRow* FindProgramRow(std::uint32_t parent, std::uint32_t type) {
  for (std::size_t slot = RowIndex::Slot(type); kRowIndex.types[slot] != 0;
       slot = (slot + 1) % RowIndex::kSlots) {
    // A different type in this slot was placed there by an earlier collision, so the probe moves
    // on to the next slot.
    if (kRowIndex.types[slot] != type) continue;
    const std::size_t first = kRowIndex.first[slot];
    for (std::size_t i = first; i < first + kRowIndex.count[slot]; ++i) {
      const BoxRow& row = kRows[kRowIndex.rows[i]];
      if (row.parents.Has(parent)) return &row;
    }
    // A type occupies exactly one slot, so once that slot fails to match the container, no later
    // slot can match either.
    return nullptr;
  }
  // An empty slot was reached before the type was found, so no program row has this type.
  return nullptr;
}

}  // namespace

// Rows added at run time are searched first, with a linear scan, so an added row takes precedence
// over a program row for the same container and type.
const BoxRow* BoxTable::Find(std::uint32_t parent, std::uint32_t type) const {
  for (const BoxRow& row : added_)
    if (row.type == type && row.parents.Has(parent)) return &row;
  // When no added row matches, the lookup falls through to the compiled index.
  return FindProgramRow(parent, type);
}

void BoxTable::Add(const BoxRow& row) {
  // Add inserts at the front and Find returns the first match, so a later Add takes precedence
  // over an earlier one for the same pair.
  added_.insert(added_.begin(), row);
}

// A row whose layout has a version-1 size or an entry size needs a reader to pick the version or
// the entry count from its record. The stsz row {20, 0, 4, StszFields} passes, while a row {16, 0,
// 4} with no reader would fail. Rows with only a version-0 size, such as {16}, need no reader.
bool EveryLayoutNamesItsReader() {
  // (Tested rather than asserted when compiled: with the sanitizers' null
  // checks kept, a function's address is not a constant.)
  for (const BoxRow& r : kRows)
    if ((r.layout.size1 != 0 || r.layout.entrySize != 0) && r.layout.fields == nullptr)
      return false;
  // Every row either has a reader or has a layout fixed by its version-0 size alone.
  return true;
}

// The function-local static is built once, on the first call, with the initialization that C++
// makes safe across threads. Every caller then shares it through the returned pointer.
std::shared_ptr<const BoxTable> DefaultBoxTable() {
  // Because the table is const, Add cannot be called on it. A caller that wants added rows needs a
  // BoxTable of its own.
  static const auto kTable = std::make_shared<const BoxTable>();
  return kTable;
}

}  // namespace tav
