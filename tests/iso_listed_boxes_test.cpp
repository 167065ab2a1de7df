// The boxes of today's files beside the sample tables, the segment and
// random access boxes, metadata and protection: each built with its
// optional fields present and absent, its lines and their entries checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/document.h"
#include "support/inspect.h"
#include "support/iso_builders.h"
#include "support/iso_entries.h"
#include "support/iso_fragments.h"

namespace tav {
namespace {

using test::Box;
using test::Bytes;
using test::Concat;
using test::FullBox;
using test::PutU16BE;
using test::PutU32BE;
using test::PutU64BE;
using test::PutU8;
using Lines = std::vector<std::string>;

// Appends each value as four big-endian bytes, so Words({1, 3000}) gives the eight bytes 00 00 00
// 01 00 00 0B B8; most cases build their payloads with it.
Bytes Words(std::initializer_list<std::uint32_t> words) {
  Bytes b;
  for (std::uint32_t w : words) PutU32BE(b, w);
  return b;
}

// Where a built box goes: the sample table of the movie's one track, a
// track fragment, the top of the file, a random access box, an edit box,
// an item of the movie's metadata (a title, a track number), an encrypted
// entry's sinf, or the movie box.
enum class Place { kStbl, kTraf, kTop, kMfra, kEdts, kIlstItem, kTrackNumber, kSinf, kMoov, kMdia };

// Builds one whole file and puts the given box at the chosen place. Every other place receives
// empty bytes, so containers such as edts, mfra and the two ilst items are still written, just
// with no children.
Bytes FileWith(Place place, const Bytes& box) {
  const Bytes none;
  // Returns the box only for the place asked for, so each box lands in exactly one slot of the
  // file.
  const auto at = [&](Place p) { return place == p ? box : none; };
  // Only a kSinf box needs a protected entry: it gets an encv entry whose sinf holds the box.
  // Otherwise the entry is a plain avc1 with an avcC, so the stsd always has one sample entry.
  const Bytes entry =
      place == Place::kSinf
          ? test::VisualEntry("encv", 64, 48, "", Box("sinf", box))
          : test::VisualEntry("avc1", 64, 48, "", test::AvcC({0x67, 0x42}, {0x68}));
  // The single track has id 1. The kMdia slot follows mdhd and hdlr inside mdia. The kStbl slot
  // follows stsd, so stbl boxes are parsed after a sample description is known.
  Bytes trak = Box("trak", {test::Tkhd({.trackId = 1, .duration = 0}),
                            Box("edts", at(Place::kEdts)),
                            Box("mdia", {test::Mdhd(1000, 0), test::Hdlr("vide", std::string_view("\0", 1)),
                                         at(Place::kMdia),
                                         Box("minf", {Box("stbl", Concat({test::Stsd(1, {entry}),
                                                                           at(Place::kStbl)}))})})});
  // The metadata sits under moov/udta/meta, a full box with version 0 and flags 0. A kIlstItem box
  // goes inside the ©nam item and a kTrackNumber box inside trkn.
  Bytes meta = FullBox("meta", 0, 0,
                       Concat({test::Hdlr("mdir", std::string_view("\0", 1)),
                               Box("ilst", {Box("\xA9nam", at(Place::kIlstItem)),
                                            Box("trkn", at(Place::kTrackNumber))})}));
  // The trex for track 1 in mvex matches the tfhd of the fragment below. A kMoov box is the last
  // child of moov.
  Bytes moov = Box("moov", {test::Mvhd(1000, 0, 2), trak,
                            Box("mvex", {test::Trex(1, 10, 100, 0)}), Box("udta", {meta}),
                            at(Place::kMoov)});
  // A kTraf box follows the tfhd that names track 1, so the fragment boxes know their track.
  Bytes moof = Box("moof", {test::Mfhd(1), Box("traf", Concat({test::Tfhd({.trackId = 1}), at(Place::kTraf)}))});
  // Top-level order is ftyp, moov, the kTop slot, moof, then mfra. A kMfra box is the only child
  // of mfra.
  return Concat({test::Ftyp("iso6", 0, {"iso6"}), moov, at(Place::kTop), moof,
                 Box("mfra", at(Place::kMfra))});
}

// One built box and what its node must show. The node is found by its label after the file is
// opened.
struct Case {
  const char* name;
  Place place;
  Bytes box;
  const char* label;   // the node shown
  Lines expected;      // lines that must be among its lines
};

TEST(IsoListedBoxes, EachBoxShowsItsFields) {
  // Version 1 elst payload: entry count 1, 64-bit segment duration 5000, 64-bit media time of all
  // ones, then media rate integer 1 and fraction 0.
  Bytes elst1;
  PutU32BE(elst1, 1);
  PutU64BE(elst1, 5000);
  PutU64BE(elst1, ~std::uint64_t{0});  // -1: an empty edit
  PutU16BE(elst1, 1);
  PutU16BE(elst1, 0);
  // Version 0 sidx: reference id 1, timescale 1000, 32-bit earliest time and first offset 0,
  // reserved 0, count 1. In 0x80000100 the top bit is reference type 1 and the rest is size 256.
  // Then comes duration 2000. In 0x90000005 the top bit is starts-with-SAP, bits 28-30 are SAP
  // type 1, and the low bits are delta 5.
  Bytes sidx;
  for (std::uint32_t w : {1u, 1000u, 0u, 0u}) PutU32BE(sidx, w);
  PutU16BE(sidx, 0);
  PutU16BE(sidx, 1);
  for (std::uint32_t w : {0x80000100u, 2000u, 0x90000005u}) PutU32BE(sidx, w);
  // Version 0 emsg: scheme "urn:x" and value "v" come first, each zero-terminated. Then timescale
  // 90000, presentation time delta 1, duration 2 and id 3, followed by three bytes of message
  // data.
  Bytes emsg0;
  test::PutText(emsg0, std::string_view("urn:x\0v\0", 8));
  for (std::uint32_t w : {90000u, 1u, 2u, 3u}) PutU32BE(emsg0, w);
  test::PutText(emsg0, "abc");
  // Version 1 emsg puts the numbers first: timescale, a 64-bit presentation time of 7, duration 2
  // and id 3. The strings come last, and the value is empty, made of just its terminating zero.
  Bytes emsg1;
  PutU32BE(emsg1, 90000);
  PutU64BE(emsg1, 7);
  PutU32BE(emsg1, 2);
  PutU32BE(emsg1, 3);
  test::PutText(emsg1, std::string_view("urn:y\0\0", 7));
  // 0x3F sets all three 2-bit length fields to 3, meaning 4-byte numbers, which shows as "4 bytes
  // (11 B)". The time needs the 64 bits of version 1, since 0x100000000 is 2^32. It is followed by
  // moof offset 1234, traf 1, trun 2 and sample 3.
  Bytes tfra1;
  for (std::uint32_t w : {1u, 0x3Fu, 1u}) PutU32BE(tfra1, w);  // 4-byte numbers
  PutU64BE(tfra1, 0x100000000);
  PutU64BE(tfra1, 1234);
  for (std::uint32_t w : {1u, 2u, 3u}) PutU32BE(tfra1, w);
  // Version 1 tenc: a reserved byte, then 0x19, which splits into crypt block 1 (high nibble) and
  // skip block 9 (low nibble). Then protected 1 and per-sample IV size 0. A zero IV size makes a
  // constant IV follow the 16-byte KID 00..0F: its size 2, then the bytes AB CD.
  Bytes tenc1;
  for (std::uint32_t b : {0u, 0x19u, 1u, 0u}) PutU8(tenc1, b);
  for (int i = 0; i < 16; ++i) PutU8(tenc1, i);
  PutU8(tenc1, 2);
  PutU8(tenc1, 0xAB);
  PutU8(tenc1, 0xCD);
  // Version 1 pssh: a 16-byte system ID, KID count 1, one KID of sixteen 0x11 bytes, then data
  // size 3 and the three data bytes.
  Bytes pssh1;
  for (std::uint32_t w : {0xEDEF8BA9u, 0x79D64ACEu, 0xA3C827DCu, 0xD51D21EDu, 1u}) PutU32BE(pssh1, w);
  for (int i = 0; i < 16; ++i) PutU8(pssh1, 0x11);
  PutU32BE(pssh1, 3);
  test::PutText(pssh1, "xyz");
  // The trkn data payload is a reserved 16-bit word, track 3, total 12, and a trailing reserved
  // word.
  Bytes trkn;
  PutU16BE(trkn, 0);
  PutU16BE(trkn, 3);
  PutU16BE(trkn, 12);
  PutU16BE(trkn, 0);

  // A few derivations the expected lines rely on. ctts shows 0xFFFFFE00 unsigned in version 0 but
  // as -512 in version 1. sdtp byte 0x20 splits into 2-bit fields 00 10 00 00, giving depends 2.
  // padb byte 0x35 gives 3 from bits 4-6 and 5 from bits 0-2. saio words 1, 2 form the 64-bit
  // offset 0x100000002. senc flag 2 adds subsamples, and its 8-byte IV size is found from the
  // payload.
  const Case cases[] = {
      {"elst version 0", Place::kEdts, FullBox("elst", 0, 0, Words({1, 3000, 0xFFFFFFFF, 0x00010000})), "elst",
       {"Entry Count : 1 (0X00000001)", "   Segment Duration    : 3,000 (0X00000BB8)",
        "   Media Time          : -1 (0XFFFFFFFF)", "   Media Rate Integer  : 1 (0X0001)"}},
      {"elst version 1", Place::kEdts, FullBox("elst", 1, 0, elst1), "elst",
       {"   Segment Duration    : 5,000 (0X00001388)",
        "   Media Time          : -1 (0XFFFFFFFFFFFFFFFF)"}},
      {"ctts version 0", Place::kStbl, FullBox("ctts", 0, 0, Words({1, 2, 0xFFFFFE00})), "ctts",
       {"   Sample Offset : 4,294,966,784 (0XFFFFFE00)"}},
      {"ctts version 1: signed", Place::kStbl, FullBox("ctts", 1, 0, Words({1, 2, 0xFFFFFE00})), "ctts",
       {"   Sample Count  : 2 (0X00000002)", "   Sample Offset : -512 (0XFFFFFE00)"}},
      {"cslg", Place::kStbl, FullBox("cslg", 0, 0, Words({0xFFFFFFFF, 0, 2, 3, 4})), "cslg",
       {"Composition To DTS Shift        : -1 (0XFFFFFFFF)", "Composition End Time            : 4 (0X00000004)"}},
      {"sdtp", Place::kStbl, FullBox("sdtp", 0, 0, Bytes{0x20, 0x18}), "sdtp",
       {"Sample Count : 2", "   Dependencies : 0X20 (leading 0, depends 2, depended 0, redundancy 0)",
        "   Dependencies : 0X18 (leading 0, depends 1, depended 2, redundancy 0)"}},
      {"stz2 of 4-bit sizes", Place::kStbl, FullBox("stz2", 0, 0, Concat({Words({4, 3}), Bytes{0x12, 0x30}})), "stz2",
       {"Field Size   : 4 (0X04)", "   Size (first)  : 1 (0X00000001)", "   Size (second) : 2 (0X00000002)",
        "Samples #2   : "}},
      {"stz2 of 16-bit sizes", Place::kStbl, FullBox("stz2", 0, 0, Concat({Words({16, 1}), Bytes{0x01, 0x02}})), "stz2",
       {"   Size : 258 (0X00000102)"}},
      {"padb", Place::kStbl, FullBox("padb", 0, 0, Concat({Words({2}), Bytes{0x35}})), "padb",
       {"   Padding (first)  : 3 (0X00000003)", "   Padding (second) : 5 (0X00000005)"}},
      {"stsh", Place::kStbl, FullBox("stsh", 0, 0, Words({1, 5, 4})), "stsh",
       {"   Shadowed Sample : 5 (0X00000005)", "   Sync Sample     : 4 (0X00000004)"}},
      {"stdp", Place::kStbl, FullBox("stdp", 0, 0, Bytes{0, 7}), "stdp", {"   Priority : 7 (0X00000007)"}},
      {"sbgp version 0", Place::kStbl, FullBox("sbgp", 0, 0, Words({0x726F6C6C, 1, 4, 1})), "sbgp",
       {"Grouping Type : roll (0X726F6C6C)", "   Group Description Index : 1 (0X00000001)"}},
      {"sbgp version 1 in a fragment", Place::kTraf, FullBox("sbgp", 1, 0, Words({0x73656967, 9, 1, 4, 1})), "sbgp",
       {"Grouping Type Parameter : 9 (0X00000009)", "   Sample Count            : 4 (0X00000004)"}},
      {"sgpd of roll distances", Place::kStbl,
       FullBox("sgpd", 1, 0, Concat({Words({0x726F6C6C, 2, 1}), Bytes{0xFF, 0xFF}})), "sgpd",
       {"Default Length : 2 (0X00000002)", "   Roll Distance : -1 (0XFFFF)"}},
      {"sgpd version 2", Place::kTraf, FullBox("sgpd", 2, 0, Words({0x73796E63, 1, 0})), "sgpd",
       {"Default Sample Description Index : 1 (0X00000001)", "Entry Count : 0 (0X00000000)"}},
      {"saiz with its type", Place::kTraf, FullBox("saiz", 0, 1, Concat({Words({0x63656E63, 0}), Bytes{0}, Words({2}), Bytes{16, 22}})), "saiz",
       {"Aux Info Type           : cenc (0X63656E63)", "   Info Size : 22 (0X00000016)"}},
      {"saiz of one size", Place::kTraf, FullBox("saiz", 0, 0, Concat({Bytes{8}, Words({2})})), "saiz",
       {"Default Sample Info Size : 8 (0X08)", "Sample Count : 2 (0X00000002)"}},
      {"saio version 1", Place::kTraf, FullBox("saio", 1, 0, Concat({Words({1}), Words({1, 2})})), "saio",
       {"   Offset : 4,294,967,298 (0X100000002)"}},
      {"subs version 1 in a fragment", Place::kTraf,
       FullBox("subs", 1, 0, Concat({Words({1, 3}), Bytes{0, 1}, Words({500}), Bytes{2, 1}, Words({7})})), "subs",
       {"   Sample Delta    : 3 (0X00000003)", "   Subsample Count : 1 (0X0001)",
        "      Subsample Size  : 500 (0X000001F4)", "      Priority        : 2 (0X02)",
        "      Discardable     : 1 (0X01)", "      Codec Parameters: 7 (0X00000007)"}},
      {"subs version 0", Place::kStbl,
       FullBox("subs", 0, 0, Concat({Words({1, 1}), Bytes{0, 1, 0, 9, 0, 0}, Words({0})})), "subs",
       {"      Subsample Size  : 9 (0X00000009)"}},
      {"styp", Place::kTop, Box("styp", Words({0x6D736468, 0, 0x6D736468, 0x6D736978})), "styp",
       {"Major brand : msdh (0X6D736468)", "   msix (0X6D736978)"}},
      {"sidx", Place::kTop, FullBox("sidx", 0, 0, sidx), "sidx",
       {"Reference Count              : 1 (0X0001)", "   Reference Type      : 1 (0X00000001)",
        "   Referenced Size     : 256 (0X00000100)", "   Starts With SAP     : 1 (0X00000001)",
        "   SAP Type            : 1 (0X00000001)", "   SAP Delta Time      : 5 (0X00000005)"}},
      {"ssix", Place::kTop, FullBox("ssix", 0, 0, Words({1, 2, 0x00000010, 0x01000020})), "ssix",
       {"   Range Count : 2 (0X00000002)", "      Level      : 1 (0X01)", "      Range Size : 32 (0X000020)"}},
      {"emsg version 0", Place::kTop, FullBox("emsg", 0, 0, emsg0), "emsg",
       {"Scheme ID URI : \"urn:x\"", "Value         : \"v\"", "ID                      : 3 (0X00000003)",
        "Message Data : 3 bytes"}},
      {"emsg version 1", Place::kTop, FullBox("emsg", 1, 0, emsg1), "emsg",
       {"Presentation Time : 7 (0X00000007)", "Scheme ID URI : \"urn:y\"", "Value         : \"\""}},
      {"prft version 1", Place::kTop, FullBox("prft", 1, 0, Concat({Words({1}), Words({0, 5}), Words({0, 6})})), "prft",
       {"NTP Timestamp      : 5 (0X00000005)", "Media Time         : 6 (0X00000006)"}},
      {"tfra version 1", Place::kMfra, FullBox("tfra", 1, 0, tfra1), "tfra",
       {"Length Size of traf Number: 4 bytes (11 B)", "Length Size of Sample Num : 4 bytes (11 B)",
        "   Time          : 4,294,967,296 (0X100000000)",
        "   moof Offset   : 1,234 (0X000004D2)", "   Sample Number : 3 (0X00000003)"}},
      {"tfra version 0, one-byte numbers", Place::kMfra, FullBox("tfra", 0, 0, Concat({Words({1, 0, 1, 9, 8}), Bytes{1, 1, 1}})), "tfra",
       {"Length Size of traf Number: 1 byte (00 B)", "   Time          : 9 (0X00000009)",
        "   traf Number   : 1 (0X00000001)"}},
      {"elng", Place::kMdia, FullBox("elng", 0, 0, Bytes{'e', 'n', '-', 'U', 'S', 0}), "elng",
       {"Extended Language : \"en-US\""}},
      {"mfro", Place::kMfra, FullBox("mfro", 0, 0, Words({40})), "mfro", {"Size : 40 (0X00000028)"}},
      {"data of text", Place::kIlstItem, Box("data", Concat({Words({1, 0}), Bytes{0xC3, 0xA9, 'a'}})), "data",
       {"Type     : 1 (0X000001) (UTF-8)", "Value    : \"\xC3\xA9" "a\""}},
      {"data of a track number", Place::kTrackNumber, Box("data", Concat({Words({0, 0}), trkn})), "data",
       {"Track Number : 3", "Total Tracks : 12"}},
      {"data of an image", Place::kIlstItem, Box("data", Concat({Words({13, 0}), Bytes(40, 0xFF)})), "data",
       {"Image    : 40 bytes (JPEG)"}},
      {"data of a signed number", Place::kIlstItem, Box("data", Concat({Words({21, 0}), Bytes{0xFF, 0xFE}})), "data",
       {"Value    : -2"}},
      {"mean", Place::kIlstItem, FullBox("mean", 0, 0, Bytes{'c', 'o', 'm'}), "mean", {"Mean : \"com\""}},
      {"frma", Place::kSinf, Box("frma", Words({0x61766331})), "frma", {"Data Format : avc1 (0X61766331)"}},
      {"schm with its URI", Place::kSinf, FullBox("schm", 0, 1, Concat({Words({0x63656E63, 0x00010000}), Bytes{'u', 0}})), "schm",
       {"Scheme Type    : cenc (0X63656E63)", "Scheme URI     : \"u\""}},
      {"tenc version 1 with a constant IV", Place::kSinf, Box("schi", {FullBox("tenc", 1, 0, tenc1)}), "tenc",
       {"Default Crypt Byte Block : 1 (0X01)", "Default Skip Byte Block  : 9 (0X09)",
        "Default KID              : 00010203-0405-0607-0809-0A0B0C0D0E0F", "Default Constant IV      : ABCD"}},
      {"pssh version 1", Place::kMoov, FullBox("pssh", 1, 0, pssh1), "pssh",
       {"System ID : EDEF8BA9-79D6-4ACE-A3C8-27DCD51D21ED (Widevine)", "KID Count : 1 (0X00000001)",
        "   KID    : 11111111-1111-1111-1111-111111111111", "Data      : 3 bytes"}},
      {"senc with subsamples, IV size read from its payload", Place::kTraf,
       FullBox("senc", 0, 2, Concat({Words({1, 1, 2}), Bytes{0, 1}, Bytes{0, 5}, Words({100})})), "senc",
       {"IV Size      : 8", "   IV             : 0000000100000002", "      Clear Bytes     : 5 (0X0005)",
        "      Protected Bytes : 100 (0X00000064)"}},
  };
  // Each case gets its own file and session, so no case sees another's nodes or problems.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFile file(FileWith(c.place, c.box), "boxes.mp4");
    test::Session s;
    s.Open(file.path());
    const int node = s.FindNode(c.label);
    // An ASSERT failure returns from the whole test, so a box that is not found stops the
    // remaining cases too.
    ASSERT_GT(node, 0);
    const Lines lines = test::BoxLines(s, node);
    // Expected lines only need to appear somewhere among the node's lines. Their order and the
    // other lines are not checked.
    for (const std::string& e : c.expected)
      EXPECT_NE(std::find(lines.begin(), lines.end(), e), lines.end()) << e;
    // Every line after the header names its bytes, but for headings and computed lines.
    EXPECT_TRUE(s.doc.problems.empty() || c.place == Place::kTop || c.place == Place::kSinf);
  }
}

// Entry counts past the payload list only the entries present and say so.
TEST(IsoListedBoxes, CountsPastThePayloadAreCut) {
  // The count claims 0xFFFFFFFF entries, but the payload holds only one version 1 entry: sample
  // count 1 and offset 2.
  test::TempFile file(FileWith(Place::kStbl, FullBox("ctts", 1, 0, Words({0xFFFFFFFF, 1, 2}))),
                      "cut.mp4");
  test::Session s;
  s.Open(file.path());
  const Lines lines = test::BoxLines(s, s.FindNode("ctts"));
  // The listing ends with a line giving how many entries were actually read.
  EXPECT_EQ(lines.back(), "Entries present : 1");
  // Only one entry heading is written, so the huge count did not produce empty entries.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Entry #1   : "), 1);
}

}  // namespace
}  // namespace tav
