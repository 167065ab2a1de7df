/*
 * Maps each ISO box type, within the type of its parent, to the function that walks it into the
 * node tree and the function that displays its node, and builds the sorted lookup table the walk
 * consults. A row's parent is a four-character code, the file level or an ilst item; each row
 * pairs a walk and a show that name the same IsoTables member, since the show reads back the
 * record at the node's table index. Boxes that may sit in any visual or any audio sample entry are
 * written once as riders and copied under every entry type of that kind by AllRows. BoxTable keeps
 * all rows sorted by parent, then type, so that Find and Add can use binary search.
 * DefaultBoxTable builds one shared const table from all rows on its first call.
 */
#include "iso/boxes.h"

#include <algorithm>

#include "base/bytes.h"
#include "core/document.h"
#include "iso/codec_entries.h"
#include "iso/fragments.h"
#include "iso/headers.h"
#include "iso/sample_extras.h"
#include "iso/segments.h"
#include "iso/media_info.h"
#include "iso/metadata.h"
#include "iso/object_descriptors.h"
#include "iso/protection.h"
#include "iso/stbl.h"
#include "iso/user_data.h"

namespace tav {
namespace {

// Orders rows by parent code, then by child code, comparing the four-character codes as 32-bit
// numbers. Only these two fields take part, so the walk and show pointers never affect sorting or
// lookup.
bool RowBefore(const BoxRow& a, const BoxRow& b) {
  return a.parent != b.parent ? a.parent < b.parent : a.type < b.type;
}

// The display of a box kept in a table: its record at the node's index.
template <auto Table, auto Show>
void ShowRecord(Document& doc, const IsoNodeEntry& node) {
  // Table is a pointer to a member of IsoTables, and the node's tableIndex selects the record
  // within that table. The row using this show must therefore name the same table as its walk, as
  // each row below does (stsdTable with stsdTable, sttsTable with sttsTable, and so on).
  Show(doc, (Iso(doc).tables.*Table).At(node.tableIndex));
}

// Like ShowRecord, but hands only the record's fields to the shared visual display together with
// the row's Kind. The avc3 and encv rows pass kAvc1, so they are shown the way avc1 is.
template <auto Table, VisualEntryKind Kind>
void ShowVisualEntry(Document& doc, const IsoNodeEntry& node) {
  ShowVisualEntryFields(doc, Kind, (Iso(doc).tables.*Table).At(node.tableIndex).fields);
}

// For entries shown through their fields alone. The mp4a and enca rows share ShowMp4aFields, and
// the sevc and samr rows share ShowSpeechEntryFields.
template <auto Table, auto Show>
void ShowEntryFields(Document& doc, const IsoNodeEntry& node) {
  Show(doc, (Iso(doc).tables.*Table).At(node.tableIndex).fields);
}

// A configuration box's fields live in its entry's row.
template <auto Table, auto Member, auto Show>
void ShowConfig(Document& doc, const IsoNodeEntry& node) {
  // Member is a pointer to a member of the entry's record, such as avcC of Avc1Record. The
  // configuration box's node is looked up with its own tableIndex in the entry's table, so that
  // index must be the row of the entry that holds the box.
  Show(doc, (Iso(doc).tables.*Table).At(node.tableIndex).*Member);
}

using T = IsoTables;

// A box of the listed table (iso/sample_extras.h).
template <ListedDecoder Decode>
void Listed(Document& doc, const BoxHeader& child, int parent) {
  // Every box routed here is recorded in the single listedTable, with Decode choosing how
  // ParseListedBox reads its contents. The stz2 and frma rows also record into listedTable, but
  // with their own parsers.
  RecordChild<&T::listedTable, ParseListedBox<Decode>>(doc, child, parent);
}

// The parameter accepts only a four-character literal plus its terminator, so a three- or
// five-character code fails to compile. Because the function is constexpr, its result can serve as
// a template argument, as in ParseCodecVisual<F("hvc1")>.
constexpr std::uint32_t F(const char (&s)[5]) {
  return FourCC(s);
}

// clang-format off
const BoxRow kRows[] = {
    // The top of the file.
    {kFileLevel, F("ftyp"), FtypChild, ShowFtyp},
    {kFileLevel, F("mdat"), MdatChild, nullptr},
    {kFileLevel, F("moov"), MoovChild, nullptr},
    {kFileLevel, F("udta"), UserDataChild, nullptr},
    // Movie, track, media.
    {F("moov"), F("mvhd"), MvhdChild, ShowMvhd},
    {F("moov"), F("iods"), RecordChild<&T::iodsTable, ParseIods>, ShowIods},
    {F("moov"), F("trak"), TrakChild, nullptr},
    {F("moov"), F("udta"), UserDataChild, nullptr},
    {F("trak"), F("tkhd"), RecordChild<&T::tkhdTable, ParseTkhd>, ShowTkhd},
    {F("trak"), F("mdia"), ContainerChild<&T::mdiaCount>, nullptr},
    {F("trak"), F("tref"), ContainerChild<&T::trefCount>, nullptr},
    {F("trak"), F("udta"), UserDataChild, nullptr},
    {F("tref"), F("mpod"), RecordChild<&T::mpodTable, ParseMpod>, ShowMpod},
    {F("tref"), F("udta"), UserDataChild, nullptr},
    {F("mdia"), F("mdhd"), RecordChild<&T::mdhdTable, ParseMdhd>, ShowMdhd},
    {F("mdia"), F("hdlr"), RecordChild<&T::hdlrTable, ParseHdlr>, ShowHdlr},
    {F("mdia"), F("minf"), ContainerChild<&T::minfCount>, nullptr},
    {F("mdia"), F("udta"), UserDataChild, nullptr},
    // Media information: in minf, "hint" is the hint media header.
    {F("minf"), F("vmhd"), RecordChild<&T::vmhdTable, ParseVmhd>, ShowVmhd},
    {F("minf"), F("smhd"), RecordChild<&T::smhdTable, ParseSmhd>, ShowSmhd},
    {F("minf"), F("hmhd"), RecordChild<&T::hmhdTable, ParseHmhd>, ShowHmhd},
    {F("minf"), F("hint"), RecordChild<&T::hmhdTable, ParseHmhd>, ShowHmhd},
    {F("minf"), F("dinf"), PlainContainer, nullptr},
    {F("minf"), F("stbl"), StblChild, nullptr},
    // QuickTime files have a second handler in minf: the data handler.
    {F("minf"), F("hdlr"), RecordChild<&T::hdlrTable, ParseHdlr>, ShowHdlr},
    {F("minf"), F("udta"), UserDataChild, nullptr},
    {F("dinf"), F("dref"), RecordChild<&T::drefTable, ParseDref>, ShowDref},
    {F("dinf"), F("udta"), UserDataChild, nullptr},
    {F("dref"), F("url "), RecordChild<&T::urlTable, ParseUrl>, ShowUrl},
    {F("dref"), F("urn "), UrnChild, nullptr},
    {F("dref"), F("udta"), UserDataChild, nullptr},
    // User data: the 3GPP strings.
    {F("udta"), F("cprt"), UdtaItemChild, ShowUdtaItem},
    {F("udta"), F("titl"), UdtaItemChild, ShowUdtaItem},
    {F("udta"), F("auth"), UdtaItemChild, ShowUdtaItem},
    {F("udta"), F("dscp"), UdtaItemChild, ShowUdtaItem},
    {F("udta"), F("perf"), UdtaItemChild, ShowUdtaItem},
    {F("udta"), F("gnre"), UdtaItemChild, ShowUdtaItem},
    {F("udta"), F("albm"), UdtaItemChild, ShowUdtaItem},
    // Sample tables.
    {F("stbl"), F("stsd"), RecordChild<&T::stsdTable, ParseStsd>, ShowRecord<&T::stsdTable, ShowStsdRecord>},
    {F("stbl"), F("stsz"), RecordChild<&T::stszTable, ParseStsz>, ShowRecord<&T::stszTable, ShowStszRecord>},
    {F("stbl"), F("stts"), EntryTableChild<&T::sttsTable, DecodeStts>, ShowRecord<&T::sttsTable, ShowSttsRecord>},
    {F("stbl"), F("stsc"), EntryTableChild<&T::stscTable, DecodeStsc>, ShowRecord<&T::stscTable, ShowStscRecord>},
    {F("stbl"), F("stco"), EntryTableChild<&T::stcoTable, DecodeStco>, ShowRecord<&T::stcoTable, ShowStcoRecord>},
    {F("stbl"), F("co64"), EntryTableChild<&T::co64Table, DecodeCo64>, ShowRecord<&T::co64Table, ShowCo64Record>},
    {F("stbl"), F("stss"), RecordChild<&T::stssTable, ParseStss>, ShowRecord<&T::stssTable, ShowStssRecord>},
    {F("stbl"), F("udta"), UserDataChild, nullptr},
    // Sample entries (any other entry type is a plain node of the description).
    {F("stsd"), F("mp4v"), VisualEntryChild<&T::mp4vTable, ParseMp4v>, ShowVisualEntry<&T::mp4vTable, VisualEntryKind::kMp4v>},
    {F("stsd"), F("s263"), VisualEntryChild<&T::s263Table, ParseS263>, ShowVisualEntry<&T::s263Table, VisualEntryKind::kS263>},
    {F("stsd"), F("avc1"), VisualEntryChild<&T::avc1Table, ParseAvc1>, ShowVisualEntry<&T::avc1Table, VisualEntryKind::kAvc1>},
    {F("stsd"), F("mp4a"), EntryChild<RecordChild<&T::mp4aTable, ParseMp4a>>, ShowEntryFields<&T::mp4aTable, ShowMp4aFields>},
    {F("stsd"), F("sevc"), EntryChild<RecordChild<&T::sevcTable, ParseSevc>>, ShowEntryFields<&T::sevcTable, ShowSpeechEntryFields>},
    {F("stsd"), F("samr"), EntryChild<RecordChild<&T::samrTable, ParseSamr>>, ShowEntryFields<&T::samrTable, ShowSpeechEntryFields>},
    {F("stsd"), F("mp4s"), EntryChild<RecordChild<&T::mp4sTable, ParseMp4s>>, ShowEntryFields<&T::mp4sTable, ShowMp4sFields>},
    {F("stsd"), F("udta"), EntryChild<UserDataChild>, nullptr},
    // Today's codecs: visual entries shown like avc1, audio entries like mp4a.
    {F("stsd"), F("hvc1"), VisualEntryChild<&T::codecVisualTable, ParseCodecVisual<F("hvc1")>>, ShowCodecVisualEntry},
    {F("stsd"), F("hev1"), VisualEntryChild<&T::codecVisualTable, ParseCodecVisual<F("hev1")>>, ShowCodecVisualEntry},
    {F("stsd"), F("av01"), VisualEntryChild<&T::codecVisualTable, ParseCodecVisual<F("av01")>>, ShowCodecVisualEntry},
    {F("stsd"), F("vp08"), VisualEntryChild<&T::codecVisualTable, ParseCodecVisual<F("vp08")>>, ShowCodecVisualEntry},
    {F("stsd"), F("vp09"), VisualEntryChild<&T::codecVisualTable, ParseCodecVisual<F("vp09")>>, ShowCodecVisualEntry},
    {F("stsd"), F("mjpa"), VisualEntryChild<&T::codecVisualTable, ParseCodecVisual<F("mjpa")>>, ShowCodecVisualEntry},
    {F("stsd"), F("jpeg"), VisualEntryChild<&T::codecVisualTable, ParseCodecVisual<F("jpeg")>>, ShowCodecVisualEntry},
    {F("stsd"), F("dvh1"), VisualEntryChild<&T::codecVisualTable, ParseCodecVisual<F("dvh1")>>, ShowCodecVisualEntry},
    {F("stsd"), F("dvhe"), VisualEntryChild<&T::codecVisualTable, ParseCodecVisual<F("dvhe")>>, ShowCodecVisualEntry},
    {F("stsd"), F("avc3"), VisualEntryChild<&T::avc1Table, ParseAvc3>, ShowVisualEntry<&T::avc1Table, VisualEntryKind::kAvc1>},
    {F("stsd"), F("Opus"), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("Opus")>>>, ShowCodecAudioEntry},
    {F("stsd"), F("ac-3"), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("ac-3")>>>, ShowCodecAudioEntry},
    {F("stsd"), F("ec-3"), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("ec-3")>>>, ShowCodecAudioEntry},
    {F("stsd"), F("fLaC"), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("fLaC")>>>, ShowCodecAudioEntry},
    {F("stsd"), F("alac"), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("alac")>>>, ShowCodecAudioEntry},
    {F("stsd"), F("ipcm"), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("ipcm")>>>, ShowCodecAudioEntry},
    {F("stsd"), F("lpcm"), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("lpcm")>>>, ShowCodecAudioEntry},
    {F("stsd"), F(".mp3"), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F(".mp3")>>>, ShowCodecAudioEntry},
    {F("stsd"), F("sowt"), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("sowt")>>>, ShowCodecAudioEntry},
    {F("stsd"), F("twos"), EntryChild<RecordChild<&T::codecAudioTable, ParseCodecAudio<F("twos")>>>, ShowCodecAudioEntry},
    // Inside the entries: configuration boxes and descriptors.
    {F("mp4v"), F("esds"), RecordChild<&T::esdsTable, ParseEsds>, ShowRecord<&T::esdsTable, ShowEsdsRecord>},
    {F("avc1"), F("avcC"), ConfigChild<&T::avc1Table, &Avc1Record::avcCBox, ParseAvcC>, ShowConfig<&T::avc1Table, &Avc1Record::avcC, ShowAvcCFields>},
    {F("s263"), F("d263"), nullptr, ShowConfig<&T::s263Table, &S263Record::d263, ShowD263Fields>},
    {F("samr"), F("damr"), nullptr, ShowConfig<&T::samrTable, &SamrRecord::damr, ShowDamrFields>},
    {F("mp4a"), F("esds"), RecordChild<&T::esdsTable, ParseAudioEsds>, ShowRecord<&T::esdsTable, ShowEsdsRecord>},
    // QuickTime sound entries keep their esds in a wave box, one level deep.
    {F("mp4a"), F("wave"), PlainContainer, nullptr},
    {F("wave"), F("esds"), RecordChild<&T::esdsTable, ParseAudioEsds>, ShowRecord<&T::esdsTable, ShowEsdsRecord>},
    {F("sevc"), F("devc"), ConfigChild<&T::sevcTable, &SevcRecord::devcBox, ParseDevc>, ShowConfig<&T::sevcTable, &SevcRecord::devc, ShowDevcFields>},
    {F("sevc"), F("udta"), UserDataChild, nullptr},
    {F("mp4s"), F("esds"), RecordChild<&T::esdsTable, ParseEsds>, ShowRecord<&T::esdsTable, ShowEsdsRecord>},
    // The configuration boxes of today's codecs (the boxes that ride along
    // in every visual and audio entry are the rows of kRidingRows).
    {F("avc3"), F("avcC"), ConfigChild<&T::avc1Table, &Avc1Record::avcCBox, ParseAvcC>, ShowConfig<&T::avc1Table, &Avc1Record::avcC, ShowAvcCFields>},
    {F("hvc1"), F("hvcC"), CodecBoxChild<DecodeHvcC, NoteHvcC>, ShowCodecBox<kHvcCLayout>},
    {F("hev1"), F("hvcC"), CodecBoxChild<DecodeHvcC, NoteHvcC>, ShowCodecBox<kHvcCLayout>},
    {F("dvh1"), F("hvcC"), CodecBoxChild<DecodeHvcC, NoteHvcC>, ShowCodecBox<kHvcCLayout>},
    {F("dvhe"), F("hvcC"), CodecBoxChild<DecodeHvcC, NoteHvcC>, ShowCodecBox<kHvcCLayout>},
    {F("av01"), F("av1C"), CodecBoxChild<DecodeAv1C, NoteAv1C>, ShowCodecBox<kAv1CLayout>},
    {F("vp08"), F("vpcC"), CodecBoxChild<DecodeVpcC, NoteVpcC>, ShowCodecBox<kVpcCLayout>},
    {F("vp09"), F("vpcC"), CodecBoxChild<DecodeVpcC, NoteVpcC>, ShowCodecBox<kVpcCLayout>},
    // Dolby Vision: its own profile in dvh1 and dvhe; in an HEVC or AV1
    // entry the stream plays without it and keeps that codec's profile.
    {F("dvh1"), F("dvcC"), CodecBoxChild<DecodeDovi, NoteDovi>, ShowCodecBox<kDoviLayout>},
    {F("dvh1"), F("dvvC"), CodecBoxChild<DecodeDovi, NoteDovi>, ShowCodecBox<kDoviLayout>},
    {F("dvhe"), F("dvcC"), CodecBoxChild<DecodeDovi, NoteDovi>, ShowCodecBox<kDoviLayout>},
    {F("dvhe"), F("dvvC"), CodecBoxChild<DecodeDovi, NoteDovi>, ShowCodecBox<kDoviLayout>},
    {F("hvc1"), F("dvcC"), CodecBoxChild<DecodeDovi>, ShowCodecBox<kDoviLayout>},
    {F("hvc1"), F("dvvC"), CodecBoxChild<DecodeDovi>, ShowCodecBox<kDoviLayout>},
    {F("hev1"), F("dvcC"), CodecBoxChild<DecodeDovi>, ShowCodecBox<kDoviLayout>},
    {F("hev1"), F("dvvC"), CodecBoxChild<DecodeDovi>, ShowCodecBox<kDoviLayout>},
    {F("av01"), F("dvvC"), CodecBoxChild<DecodeDovi>, ShowCodecBox<kDoviLayout>},
    // sv3d: spherical video.
    {F("sv3d"), F("svhd"), CodecBoxChild<DecodeSvhd>, ShowCodecBox<kSvhdLayout>},
    {F("sv3d"), F("proj"), PlainContainer, nullptr},
    {F("proj"), F("prhd"), CodecBoxChild<DecodePrhd>, ShowCodecBox<kPrhdLayout>},
    {F("proj"), F("equi"), CodecBoxChild<DecodeEqui>, ShowCodecBox<kEquiLayout>},
    {F("proj"), F("cbmp"), CodecBoxChild<DecodeCbmp>, ShowCodecBox<kCbmpLayout>},
    {F("Opus"), F("dOps"), CodecBoxChild<DecodeDOps, NoteDOps>, ShowCodecBox<kDOpsLayout>},
    {F("ac-3"), F("dac3"), CodecBoxChild<DecodeDac3, NoteDac3>, ShowCodecBox<kDac3Layout>},
    {F("ec-3"), F("dec3"), CodecBoxChild<DecodeDec3, NoteDec3>, ShowCodecBox<kDec3Layout>},
    {F("fLaC"), F("dfLa"), CodecBoxChild<DecodeDfLa, NoteDfLa>, ShowCodecBox<kDfLaLayout>},
    {F("alac"), F("alac"), CodecBoxChild<DecodeAlac, NoteAlac>, ShowCodecBox<kAlacLayout>},
    // QuickTime sound entries of version 1 keep the ALAC box in a wave box.
    {F("alac"), F("wave"), PlainContainer, nullptr},
    {F("wave"), F("alac"), CodecBoxChild<DecodeAlac, NoteAlac>, ShowCodecBox<kAlacLayout>},
    {F("ipcm"), F("pcmC"), CodecBoxChild<DecodePcmC>, ShowCodecBox<kPcmCLayout>},
    // Movie extends: the defaults of each track's fragment samples.
    {F("moov"), F("mvex"), PlainContainer, nullptr},
    {F("mvex"), F("mehd"), TableChild<&T::mehdTable, DecodeMehd>, ShowMehd},
    {F("mvex"), F("trex"), TableChild<&T::trexTable, DecodeTrex>, ShowTrex},
    {F("mvex"), F("leva"), TableChild<&T::levaTable, DecodeLeva>, ShowLeva},
    // Movie fragments and their track fragments.
    {kFileLevel, F("moof"), MoofChild, nullptr},
    {F("moof"), F("mfhd"), TableChild<&T::mfhdTable, DecodeMfhd>, ShowMfhd},
    {F("moof"), F("traf"), TrafChild, nullptr},
    {F("traf"), F("tfhd"), TfhdChild, ShowTfhd},
    {F("traf"), F("tfdt"), TfdtChild, ShowTfdt},
    {F("traf"), F("trun"), TrunChild, ShowTrun},
    // Edit lists, and the tables beside the sample tables: in a sample
    // table, and those a track fragment may carry.
    {F("trak"), F("edts"), PlainContainer, nullptr},
    {F("edts"), F("elst"), Listed<DecodeElst>, ShowElst},
    {F("stbl"), F("ctts"), Listed<DecodeCtts>, ShowCtts},
    {F("stbl"), F("cslg"), Listed<DecodeCslg>, ShowCslg},
    {F("stbl"), F("sdtp"), Listed<DecodeSdtp>, ShowSdtp},
    {F("stbl"), F("stz2"), RecordChild<&T::listedTable, ParseStz2>, ShowStz2},
    {F("stbl"), F("padb"), Listed<DecodePadb>, ShowPadb},
    {F("stbl"), F("stsh"), Listed<DecodeStsh>, ShowStsh},
    {F("stbl"), F("stdp"), Listed<DecodeStdp>, ShowStdp},
    {F("stbl"), F("sbgp"), Listed<DecodeSbgp>, ShowSbgp},
    {F("stbl"), F("sgpd"), Listed<DecodeSgpd>, ShowSgpd},
    {F("stbl"), F("saiz"), Listed<DecodeSaiz>, ShowSaiz},
    {F("stbl"), F("saio"), Listed<DecodeSaio>, ShowSaio},
    {F("traf"), F("sdtp"), Listed<DecodeSdtp>, ShowSdtp},
    {F("traf"), F("sbgp"), Listed<DecodeSbgp>, ShowSbgp},
    {F("traf"), F("sgpd"), Listed<DecodeSgpd>, ShowSgpd},
    {F("traf"), F("saiz"), Listed<DecodeSaiz>, ShowSaiz},
    {F("traf"), F("saio"), Listed<DecodeSaio>, ShowSaio},
    {F("stbl"), F("subs"), Listed<DecodeSubs>, ShowSubs},
    {F("traf"), F("subs"), Listed<DecodeSubs>, ShowSubs},
    // Segments and random access.
    {kFileLevel, F("styp"), Listed<DecodeStyp>, ShowStyp},
    {kFileLevel, F("sidx"), Listed<DecodeSidx>, ShowSidx},
    {kFileLevel, F("ssix"), Listed<DecodeSsix>, ShowSsix},
    {kFileLevel, F("emsg"), Listed<DecodeEmsg>, ShowEmsg},
    {kFileLevel, F("prft"), Listed<DecodePrft>, ShowPrft},
    {kFileLevel, F("mfra"), PlainContainer, nullptr},
    {F("mfra"), F("tfra"), Listed<DecodeTfra>, ShowTfra},
    {F("mfra"), F("mfro"), Listed<DecodeMfro>, ShowMfro},
    // Metadata: in the movie, a track or user data; ilst items of any type.
    {F("moov"), F("meta"), MetaChild, ShowMeta},
    {F("trak"), F("meta"), MetaChild, ShowMeta},
    {F("udta"), F("meta"), MetaChild, ShowMeta},
    {F("meta"), F("hdlr"), MetaHdlrChild, ShowHdlr},
    {F("meta"), F("ilst"), IlstChild, nullptr},
    {F("meta"), F("keys"), Listed<DecodeKeys>, ShowKeys},
    {kIlstItem, F("data"), IlstDataChild, ShowIlstData},
    {kIlstItem, F("mean"), Listed<DecodeMeanName>, ShowMeanName},
    {kIlstItem, F("name"), Listed<DecodeMeanName>, ShowMeanName},
    // Protected media: the encrypted entries hold the wrapped entry's boxes
    // and the scheme information.
    {F("stsd"), F("encv"), VisualEntryChild<&T::encvTable, ParseEncv>, ShowVisualEntry<&T::encvTable, VisualEntryKind::kAvc1>},
    {F("stsd"), F("enca"), EntryChild<RecordChild<&T::encaTable, ParseEnca>>, ShowEntryFields<&T::encaTable, ShowMp4aFields>},
    {F("encv"), F("avcC"), ConfigChild<&T::encvTable, &Avc1Record::avcCBox, ParseEncvAvcC>, ShowConfig<&T::encvTable, &Avc1Record::avcC, ShowAvcCFields>},
    {F("encv"), F("esds"), RecordChild<&T::esdsTable, ParseEsds>, ShowRecord<&T::esdsTable, ShowEsdsRecord>},
    {F("encv"), F("sinf"), PlainContainer, nullptr},
    {F("enca"), F("esds"), RecordChild<&T::esdsTable, ParseAudioEsds>, ShowRecord<&T::esdsTable, ShowEsdsRecord>},
    {F("enca"), F("sinf"), PlainContainer, nullptr},
    // The configuration boxes of the wrapped entry (frma names its type).
    {F("encv"), F("hvcC"), CodecBoxChild<DecodeHvcC, NoteHvcC>, ShowCodecBox<kHvcCLayout>},
    {F("encv"), F("av1C"), CodecBoxChild<DecodeAv1C, NoteAv1C>, ShowCodecBox<kAv1CLayout>},
    {F("encv"), F("vpcC"), CodecBoxChild<DecodeVpcC, NoteVpcC>, ShowCodecBox<kVpcCLayout>},
    {F("enca"), F("dOps"), CodecBoxChild<DecodeDOps, NoteDOps>, ShowCodecBox<kDOpsLayout>},
    {F("enca"), F("dac3"), CodecBoxChild<DecodeDac3, NoteDac3>, ShowCodecBox<kDac3Layout>},
    {F("enca"), F("dec3"), CodecBoxChild<DecodeDec3, NoteDec3>, ShowCodecBox<kDec3Layout>},
    {F("enca"), F("dfLa"), CodecBoxChild<DecodeDfLa, NoteDfLa>, ShowCodecBox<kDfLaLayout>},
    {F("sinf"), F("frma"), RecordChild<&T::listedTable, ParseFrma>, ShowFrma},
    {F("sinf"), F("schm"), Listed<DecodeSchm>, ShowSchm},
    {F("sinf"), F("schi"), PlainContainer, nullptr},
    {F("schi"), F("tenc"), TencChild, ShowTenc},
    {F("moov"), F("pssh"), Listed<DecodePssh>, ShowPssh},
    {F("moof"), F("pssh"), Listed<DecodePssh>, ShowPssh},
    {F("traf"), F("senc"), SencChild, ShowSenc},
    {F("stbl"), F("senc"), SencChild, ShowSenc},
};

// The boxes that ride along in sample entries, in every entry of their
// kind: colour, pixel aspect, clean aperture, bit rate, fields, HDR
// metadata and stereo or spherical video in the visual ones; bit rate and
// channel layout in the audio ones.
const BoxRow kVisualRiders[] = {
    {0, F("colr"), CodecBoxChild<DecodeColr>, ShowCodecBox<kColrLayout>},
    {0, F("pasp"), CodecBoxChild<DecodePasp>, ShowCodecBox<kPaspLayout>},
    {0, F("clap"), CodecBoxChild<DecodeClap>, ShowCodecBox<kClapLayout>},
    {0, F("btrt"), CodecBoxChild<DecodeBtrt>, ShowCodecBox<kBtrtLayout>},
    {0, F("fiel"), CodecBoxChild<DecodeFiel>, ShowCodecBox<kFielLayout>},
    {0, F("mdcv"), CodecBoxChild<DecodeMdcv>, ShowCodecBox<kMdcvLayout>},
    {0, F("clli"), CodecBoxChild<DecodeClli>, ShowCodecBox<kClliLayout>},
    {0, F("st3d"), CodecBoxChild<DecodeSt3d>, ShowCodecBox<kSt3dLayout>},
    {0, F("sv3d"), PlainContainer, nullptr},
};

// Each rider row's parent of 0 is replaced by every audio entry type in AllRows. chnl is recorded
// through codecBoxTable with its own parser but is shown with the shared codec-box layout.
const BoxRow kAudioRiders[] = {
    {0, F("btrt"), CodecBoxChild<DecodeBtrt>, ShowCodecBox<kBtrtLayout>},
    {0, F("chnl"), RecordChild<&T::codecBoxTable, ParseChnl>, ShowCodecBox<kChnlLayout>},
};

// The types that receive kVisualRiders and that IsVisualEntryType reports. encv is listed so that
// encrypted video entries get the same riders. A new visual entry type needs both its row in kRows
// and a place here to get colr, pasp and the other riders.
constexpr std::uint32_t kVisualEntries[] = {
    F("avc1"), F("avc3"), F("mp4v"), F("hvc1"), F("hev1"), F("av01"), F("vp08"),
    F("vp09"), F("mjpa"), F("jpeg"), F("dvh1"), F("dvhe"), F("encv"),
};

// The types that receive kAudioRiders and that IsAudioEntryType reports, enca among them. For
// alac, its btrt and chnl rows sit beside the alac/alac and alac/wave rows of kRows.
constexpr std::uint32_t kAudioEntries[] = {
    F("mp4a"), F("Opus"), F("ac-3"), F("ec-3"), F("fLaC"), F("alac"),
    F("ipcm"), F("lpcm"), F(".mp3"), F("sowt"), F("twos"), F("enca"),
};

// kRows, and the riding boxes' rows for each entry type.
std::vector<BoxRow> AllRows() {
  // Copies the fixed rows first. The rider rows follow unsorted, and the BoxTable constructor
  // sorts the whole list.
  std::vector<BoxRow> rows(std::begin(kRows), std::end(kRows));
  // Each copy keeps the rider's walk and show and takes only the entry's code as its parent.
  // Example: 13 visual entry types times 9 visual riders give 117 rows, and 12 audio types times 2
  // audio riders give 24, so 141 rows join kRows. Because sv3d becomes a child of each visual
  // entry, the sv3d and proj rows of kRows apply under all of them.
  for (std::uint32_t entry : kVisualEntries)
    for (BoxRow row : kVisualRiders) rows.push_back({entry, row.type, row.walk, row.show});
  for (std::uint32_t entry : kAudioEntries)
    for (BoxRow row : kAudioRiders) rows.push_back({entry, row.type, row.walk, row.show});
  return rows;
}
// clang-format on

}  // namespace

// A linear search over kVisualEntries, so it is true for exactly the types that receive the visual
// riders; any other type, zero included, gives false.
bool IsVisualEntryType(std::uint32_t type) {
  return std::find(std::begin(kVisualEntries), std::end(kVisualEntries), type) !=
         std::end(kVisualEntries);
}

// The same search over kAudioEntries, so enca counts as audio here, just as encv counts as visual
// above.
bool IsAudioEntryType(std::uint32_t type) {
  return std::find(std::begin(kAudioEntries), std::end(kAudioEntries), type) !=
         std::end(kAudioEntries);
}

// Copies the rows and sorts them by parent, then type. The sort is stable, so when two rows share
// a key, the one given earlier stays first and is the one Find returns. From AllRows, that means a
// row of kRows would win over a rider row with the same key.
BoxTable::BoxTable(std::span<const BoxRow> rows) : rows_(rows.begin(), rows.end()) {
  std::stable_sort(rows_.begin(), rows_.end(), RowBefore);
}

const BoxRow* BoxTable::Find(std::uint32_t parent, std::uint32_t type) const {
  // The key's null walk and show are never read, because RowBefore compares only parent and type.
  const BoxRow key{parent, type, nullptr, nullptr};
  // lower_bound yields the first row not ordered before the key. The pair is present only if that
  // row has the same parent and type; otherwise the result is null, including when the key sorts
  // after every row. Example: Find(F("moov"), F("trak")) lands on the moov/trak row and returns
  // its address, while Find(F("moov"), F("stsd")) lands on a row with another type or parent and
  // returns null.
  const auto it = std::lower_bound(rows_.begin(), rows_.end(), key, RowBefore);
  return it != rows_.end() && it->parent == parent && it->type == type ? &*it : nullptr;
}

void BoxTable::Add(const BoxRow& row) {
  // Searches exactly as Find does, so the sort order is kept. An existing row with the same parent
  // and type, the first of them if there are several, is overwritten, so its walk and show are
  // replaced; otherwise the new row is inserted where it keeps the order.
  const auto it = std::lower_bound(rows_.begin(), rows_.end(), row, RowBefore);
  if (it != rows_.end() && it->parent == row.parent && it->type == row.type) {
    *it = row;
  } else {
    rows_.insert(it, row);
  }
}

std::shared_ptr<const BoxTable> DefaultBoxTable() {
  // A function-local static, so the table is built from AllRows only on the first call, and C++
  // initialises it once even when the first calls are concurrent. Every call returns a shared
  // owner of that same table, and since the table is const, Add cannot be called through it.
  static const auto kTable = std::make_shared<const BoxTable>(AllRows());
  return kTable;
}

}  // namespace tav
