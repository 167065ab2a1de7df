// The configuration boxes of today's codecs and the boxes that ride along
// in their entries, built for every field and length form, then cut short
// and made hostile.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/document.h"
#include "iso/boxes/audio_config.h"
#include "iso/boxes/codec_entries.h"
#include "iso/boxes/more_audio_config.h"
#include "iso/boxes/opaque_boxes.h"
#include "iso/boxes/text_entries.h"
#include "iso/boxes/video_config.h"
#include "iso/boxes/vvc_config.h"
#include "support/inspect.h"
#include "support/iso_builders.h"
#include "support/run_inspect.h"
#include "support/codec_boxes.h"

namespace tav {
namespace {

using test::Bytes;
namespace cb = test::codec;
using Lines = std::vector<std::string>;

// One table row of the field-listing test: a label for SCOPED_TRACE, the decoder that turns a
// payload into a FieldListRecord, the layout that names and formats those fields, the payload
// bytes fed to the decoder, and the exact lines the listing must give, in order.
struct Case {
  const char* name;
  FieldListDecode decode;
  const BoxLayout* layout;
  Bytes payload;
  Lines lines;
};

// FieldListDecode takes only the payload and the record, while DecodeChnl also wants a channel
// count. This wrapper fixes that count at 2, which is why the chnl rows list exactly two speaker
// positions ("L" and the explicit one, or "R" and "L").
void DecodeChnlTwoChannels(const ByteView& p, FieldListRecord& r) {
  DecodeChnl(p, 2, r);
}

// Shows a decoded record as if its payload began at file offset 1000, and returns the text lines.
// payloadSize is the size the box declares and present is how many of those bytes the file holds.
// The cut-short test passes a smaller present, so fields past it are shown as missing. The Session
// is passed in so callers can read the byte range behind each line afterwards.
Lines Show(const BoxLayout& layout, const FieldListRecord& rec, std::uint64_t payloadSize,
           std::uint64_t present, test::Session& s) {
  // The same Session is reused for a second Show in ListingsStayBounded, so earlier lines must be
  // cleared or they would lead the result.
  s.doc.descriptionLines.clear();
  // A nonzero origin gives the range checks a real lower bound: every range must fall in [1000,
  // 1000 + size], and a range computed from 0 would fail it.
  s.doc.fieldOrigin = 1000;
  s.doc.fieldPayloadSize = payloadSize;
  s.doc.fieldPresentSize = present;
  // ShowFieldList reads the origin and both sizes from the document, so they must be set before
  // this call.
  ShowFieldList(s.doc, layout, rec);
  return s.doc.descriptionLines.toVector();
}

// Every field's line, and every range inside the payload.
TEST(CodecBoxes, EveryFieldIsShownWithItsBytes) {
  // Each payload comes from the cb builders, and the expected lines are the decoder's own output
  // for it. A changed label, padding or number format shows up here as a line-by-line mismatch.
  const Case cases[] = {
      {"hvcC", DecodeHvcC, &kHvcCLayout, cb::HvcC(),
       {
        "version         : 1 (0X01)",
        "profile space   : 0 (00 B)",
        "tier            : 0 (0 B)",
        "profile         : 1 (00001 B) Main",
        "compatibility   : 1,610,612,736 (0X60000000)",
        "constraints     : 158,329,674,399,744 (0X900000000000)",
        "level           : 90 (0X5A)",
        "Reserved        : 15 (1111 B)",
        "min spatial segmentation : 0 (0X0000)",
        "Reserved        : 63 (111111 B)",
        "parallelism type: 0 (00 B)",
        "Reserved        : 63 (111111 B)",
        "chroma format   : 1 (01 B) 4:2:0",
        "Reserved        : 31 (11111 B)",
        "luma depth - 8  : 0 (000 B)",
        "Reserved        : 31 (11111 B)",
        "chroma depth - 8: 0 (000 B)",
        "avg. frame rate : 0 (0X0000)",
        "constant frame rate : 0 (00 B)",
        "temporal layers : 1 (001 B)",
        "temporal ID nested  : 1 (1 B)",
        "NAL length - 1  : 3 (11 B)",
        "Number of arrays: 2 (0X02)",
        "------ NAL array #1",
        "   completeness : 1 (1 B)",
        "   Reserved     : 0 (0 B)",
        "   NAL unit type: 32 (100000 B) VPS",
        "   Number of NAL units: 1 (0X0001)",
        "   NAL Length   : 3 (0X0003)",
        "      NAL 40 01 0C",
        "------ NAL array #2",
        "   completeness : 0 (0 B)",
        "   Reserved     : 0 (0 B)",
        "   NAL unit type: 33 (100001 B) SPS",
        "   Number of NAL units: 2 (0X0002)",
        "   NAL Length   : 2 (0X0002)",
        "      NAL 42 01",
        "   NAL Length   : 0 (0X0000)",
       }},
      {"av1C", DecodeAv1C, &kAv1CLayout, cb::Av1C(),
       {
        "marker          : 1 (1 B)",
        "version         : 1 (0000001 B)",
        "seq profile     : 0 (000 B) Main",
        "seq level idx 0 : 4 (00100 B)",
        "seq tier 0      : 0 (0 B)",
        "high bitdepth   : 0 (0 B)",
        "twelve bit      : 0 (0 B)",
        "monochrome      : 0 (0 B)",
        "chroma subsampling x: 1 (1 B)",
        "chroma subsampling y: 1 (1 B)",
        "chroma sample position: 0 (00 B)",
        "Reserved        : 0 (000 B)",
        "initial presentation delay present: 0 (0 B)",
        "Reserved        : 0 (0000 B)",
        "------ config OBU #1",
        "   forbidden bit: 0 (0 B)",
        "   OBU type     : 1 (0001 B) sequence header",
        "   extension    : 0 (0 B)",
        "   has size     : 1 (1 B)",
        "   Reserved     : 0 (0 B)",
        "   OBU size     : 3 (0X03)",
        "      OBU 00 00 00",
        "------ config OBU #2",
        "   forbidden bit: 0 (0 B)",
        "   OBU type     : 5 (0101 B) metadata",
        "   extension    : 1 (1 B)",
        "   has size     : 0 (0 B)",
        "   Reserved     : 0 (0 B)",
        "   temporal ID  : 2 (010 B)",
        "   spatial ID   : 1 (01 B)",
        "   Reserved     : 0 (000 B)",
        "      OBU AA BB",
       }},
      {"av1C long size", DecodeAv1C, &kAv1CLayout, cb::Av1CLongSize(),
       {
        "marker          : 1 (1 B)",
        "version         : 1 (0000001 B)",
        "seq profile     : 1 (001 B) High",
        "seq level idx 0 : 1 (00001 B)",
        "seq tier 0      : 1 (1 B)",
        "high bitdepth   : 1 (1 B)",
        "twelve bit      : 0 (0 B)",
        "monochrome      : 0 (0 B)",
        "chroma subsampling x: 0 (0 B)",
        "chroma subsampling y: 0 (0 B)",
        "chroma sample position: 0 (00 B)",
        "Reserved        : 0 (000 B)",
        "initial presentation delay present: 1 (1 B)",
        "initial presentation delay - 1    : 10 (1010 B)",
        "------ config OBU #1",
        "   forbidden bit: 0 (0 B)",
        "   OBU type     : 1 (0001 B) sequence header",
        "   extension    : 0 (0 B)",
        "   has size     : 1 (1 B)",
        "   Reserved     : 0 (0 B)",
        "   OBU size     : 130 (0X0082)",
        "      OBU [0] 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55",
        "      OBU [16] 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55",
        "      OBU [32] 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55",
        "      OBU [48] 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55",
        "      OBU [64] 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55",
        "      OBU [80] 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55",
        "      OBU [96] 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55",
        "      OBU [112] 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55",
        "      OBU [128] 55 55",
       }},
      {"vpcC v1", DecodeVpcC, &kVpcCLayout, cb::VpcC(),
       {
        "version  : 1 (0X01)",
        "flags    : 0 (0X000000)",
        "profile         : 0 (0X00)",
        "level           : 10 (0X0A)",
        "bit depth       : 8 (1000 B)",
        "chroma subsampling : 1 (001 B) 4:2:0 colocated",
        "full range flag : 0 (0 B) limited range",
        "colour primaries: 1 (0X01) BT.709",
        "transfer characteristics: 1 (0X01) BT.709",
        "matrix coefficients     : 1 (0X01) BT.709",
        "codec init data size: 0 (0X0000)",
       }},
      {"vpcC v0", DecodeVpcC, &kVpcCLayout, cb::VpcCVersion0(),
       {
        "version  : 0 (0X00)",
        "flags    : 0 (0X000000)",
        "profile         : 1 (0X01)",
        "level           : 31 (0X1F)",
        "bit depth       : 10 (1010 B)",
        "colour space    : 2 (0010 B)",
        "chroma subsampling : 1 (0001 B) 4:2:0 colocated",
        "transfer function  : 0 (000 B)",
        "full range flag : 1 (1 B) full range",
        "codec init data size: 2 (0X0002)",
        "   init data AB CD",
       }},
      {"dvcC", DecodeDovi, &kDoviLayout, cb::Dovi(),
       {
        "version major   : 1 (0X01)",
        "version minor   : 0 (0X00)",
        "DV profile      : 8 (0001000 B)",
        "DV level        : 6 (000110 B)",
        "RPU present     : 1 (1 B)",
        "EL present      : 0 (0 B)",
        "BL present      : 1 (1 B)",
        "BL signal compatibility ID: 4 (0100 B)",
        "Reserved        : 0 (0X00000000)",
        "Reserved        : 0 (0X00000000)",
        "Reserved        : 0 (0X00000000)",
        "Reserved        : 0 (0X00000000)",
        "Reserved        : 0 (0X00000000)",
       }},
      {"colr nclx", DecodeColr, &kColrLayout, cb::ColrNclx(),
       {
        "colour type     : nclx",
        "colour primaries: 9 (0X0009) BT.2020",
        "transfer characteristics: 16 (0X0010) PQ",
        "matrix coefficients     : 9 (0X0009) BT.2020 non-constant",
        "full range flag : 1 (1 B) full range",
        "Reserved        : 0 (0000000 B)",
       }},
      {"colr nclc", DecodeColr, &kColrLayout, cb::ColrNclc(),
       {
        "colour type     : nclc",
        "colour primaries: 1 (0X0001) BT.709",
        "transfer characteristics: 1 (0X0001) BT.709",
        "matrix coefficients     : 6 (0X0006) SMPTE 170M",
       }},
      {"colr prof", DecodeColr, &kColrLayout, cb::ColrProf(),
       {
        "colour type     : prof",
        "ICC profile     : 20 bytes",
       }},
      {"pasp", DecodePasp, &kPaspLayout, cb::Pasp(),
       {
        "h spacing       : 4 (0X00000004)",
        "v spacing       : 3 (0X00000003)",
       }},
      {"clap", DecodeClap, &kClapLayout, cb::Clap(),
       {
        "width  N        : 64 (0X00000040)",
        "width  D        : 1 (0X00000001)",
        "height N        : 48 (0X00000030)",
        "height D        : 1 (0X00000001)",
        "h offset N      : -1",
        "h offset D      : 2 (0X00000002)",
        "v offset N      : 0",
        "v offset D      : 1 (0X00000001)",
       }},
      {"btrt", DecodeBtrt, &kBtrtLayout, cb::Btrt(),
       {
        "buffer size DB  : 0 (0X00000000)",
        "max bitrate     : 20,000 (0X00004E20)",
        "avg bitrate     : 10,000 (0X00002710)",
       }},
      {"fiel", DecodeFiel, &kFielLayout, cb::Fiel(),
       {
        "fields          : 2 (0X02) interlaced",
        "detail          : 9 (0X09) interleaved, top first",
       }},
      {"mdcv", DecodeMdcv, &kMdcvLayout, cb::Mdcv(),
       {
        "green x         : 13,250 (0X33C2)",
        "green y         : 34,500 (0X86C4)",
        "blue x          : 7,500 (0X1D4C)",
        "blue y          : 3,000 (0X0BB8)",
        "red x           : 34,000 (0X84D0)",
        "red y           : 16,000 (0X3E80)",
        "white point x   : 15,635 (0X3D13)",
        "white point y   : 16,450 (0X4042)",
        "max luminance   : 10,000,000 (0X00989680)",
        "min luminance   : 50 (0X00000032)",
       }},
      {"clli", DecodeClli, &kClliLayout, cb::Clli(),
       {
        "max content light level  : 1,000 (0X03E8)",
        "max frame-average light level: 400 (0X0190)",
       }},
      {"st3d", DecodeSt3d, &kSt3dLayout, cb::St3d(),
       {
        "version  : 0 (0X00)",
        "flags    : 0 (0X000000)",
        "stereo mode     : 2 (0X02) left-right",
       }},
      {"svhd", DecodeSvhd, &kSvhdLayout, cb::Svhd(),
       {
        "version  : 0 (0X00)",
        "flags    : 0 (0X000000)",
        "metadata source : \"Spatial Media\"",
       }},
      {"prhd", DecodePrhd, &kPrhdLayout, cb::Prhd(),
       {
        "version  : 0 (0X00)",
        "flags    : 0 (0X000000)",
        "pose yaw        : 90.0000",
        "pose pitch      : -1.5000",
        "pose roll       : 0.0000",
       }},
      {"equi", DecodeEqui, &kEquiLayout, cb::Equi(),
       {
        "version  : 0 (0X00)",
        "flags    : 0 (0X000000)",
        "bounds top      : 0 (0X00000000)",
        "bounds bottom   : 0 (0X00000000)",
        "bounds left     : 0 (0X00000000)",
        "bounds right    : 1,073,741,824 (0X40000000)",
       }},
      {"cbmp", DecodeCbmp, &kCbmpLayout, cb::Cbmp(),
       {
        "version  : 0 (0X00)",
        "flags    : 0 (0X000000)",
        "layout          : 0 (0X00000000)",
        "padding         : 8 (0X00000008)",
       }},
      {"dOps", DecodeDOps, &kDOpsLayout, cb::DOps(),
       {
        "version         : 0 (0X00)",
        "output channels : 2 (0X02)",
        "pre-skip        : 312 (0X0138)",
        "input sample rate : 48,000 (0X0000BB80)",
        "output gain     : 0",
        "channel mapping family : 0 (0X00) mono or stereo",
       }},
      {"dOps family 1", DecodeDOps, &kDOpsLayout, cb::DOpsFamily1(),
       {
        "version         : 0 (0X00)",
        "output channels : 6 (0X06)",
        "pre-skip        : 312 (0X0138)",
        "input sample rate : 32,000 (0X00007D00)",
        "output gain     : -2",
        "channel mapping family : 1 (0X01) Vorbis order",
        "stream count    : 4 (0X04)",
        "coupled count   : 2 (0X02)",
        "   channel mapping : 0 (0X00)",
        "   channel mapping : 4 (0X04)",
        "   channel mapping : 1 (0X01)",
        "   channel mapping : 2 (0X02)",
        "   channel mapping : 3 (0X03)",
        "   channel mapping : 5 (0X05)",
       }},
      {"dac3", DecodeDac3, &kDac3Layout, cb::Dac3(),
       {
        "fscod           : 0 (00 B) 48000 Hz",
        "bsid            : 8 (01000 B)",
        "bsmod           : 0 (000 B) complete main",
        "acmod           : 7 (111 B) 3/2",
        "lfeon           : 1 (1 B)",
        "bit rate code   : 14 (01110 B) 384 kbit/s",
        "Reserved        : 0 (00000 B)",
       }},
      {"dec3", DecodeDec3, &kDec3Layout, cb::Dec3(),
       {
        "data rate       : 448 (0X01C0)",
        "independent substreams - 1 : 1 (001 B)",
        "------ independent substream #1",
        "   fscod        : 0 (00 B) 48000 Hz",
        "   bsid         : 16 (10000 B)",
        "   Reserved     : 0 (0 B)",
        "   asvc         : 0 (0 B)",
        "   bsmod        : 0 (000 B) complete main",
        "   acmod        : 7 (111 B) 3/2",
        "   lfeon        : 1 (1 B)",
        "   Reserved     : 0 (000 B)",
        "   dependent substreams : 0 (0000 B)",
        "   Reserved     : 0 (0 B)",
        "------ independent substream #2",
        "   fscod        : 1 (01 B) 44100 Hz",
        "   bsid         : 16 (10000 B)",
        "   Reserved     : 0 (0 B)",
        "   asvc         : 1 (1 B)",
        "   bsmod        : 2 (010 B) visually impaired",
        "   acmod        : 2 (010 B) 2/0",
        "   lfeon        : 0 (0 B)",
        "   Reserved     : 0 (000 B)",
        "   dependent substreams : 1 (0001 B)",
        "   chan_loc     : 2 (0X0002)",
       }},
      {"dec3 type A", DecodeDec3, &kDec3Layout, cb::Join({cb::Dec3(), {0x01, 0x10}}),
       {
        "data rate       : 448 (0X01C0)",
        "independent substreams - 1 : 1 (001 B)",
        "------ independent substream #1",
        "   fscod        : 0 (00 B) 48000 Hz",
        "   bsid         : 16 (10000 B)",
        "   Reserved     : 0 (0 B)",
        "   asvc         : 0 (0 B)",
        "   bsmod        : 0 (000 B) complete main",
        "   acmod        : 7 (111 B) 3/2",
        "   lfeon        : 1 (1 B)",
        "   Reserved     : 0 (000 B)",
        "   dependent substreams : 0 (0000 B)",
        "   Reserved     : 0 (0 B)",
        "------ independent substream #2",
        "   fscod        : 1 (01 B) 44100 Hz",
        "   bsid         : 16 (10000 B)",
        "   Reserved     : 0 (0 B)",
        "   asvc         : 1 (1 B)",
        "   bsmod        : 2 (010 B) visually impaired",
        "   acmod        : 2 (010 B) 2/0",
        "   lfeon        : 0 (0 B)",
        "   Reserved     : 0 (000 B)",
        "   dependent substreams : 1 (0001 B)",
        "   chan_loc     : 2 (0X0002)",
        "Reserved        : 0 (0000000 B)",
        "E-AC-3 extension type A : 1 (1 B)",
        "complexity index type A : 16 (0X10)",
       }},
      {"dfLa", DecodeDfLa, &kDfLaLayout, cb::DfLa(),
       {
        "version  : 0 (0X00)",
        "flags    : 0 (0X000000)",
        "------ metadata block #1",
        "   last block   : 0 (0 B)",
        "   block type   : 0 (0000000 B) STREAMINFO",
        "   length       : 34 (0X000022)",
        "   min block size : 4,096 (0X1000)",
        "   max block size : 4,096 (0X1000)",
        "   min frame size : 14 (0X00000E)",
        "   max frame size : 100 (0X000064)",
        "   sample rate  : 44,100 (0X00AC44)",
        "   channels - 1 : 1 (001 B)",
        "   bits per sample - 1 : 15 (01111 B)",
        "   total samples: 4,294,967,360 (0X100000040)",
        "   MD5          : 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F",
        "------ metadata block #2",
        "   last block   : 1 (1 B)",
        "   block type   : 1 (0000001 B) PADDING",
        "   length       : 4 (0X000004)",
        "   block data   : 4 bytes",
       }},
      {"alac", DecodeAlac, &kAlacLayout, cb::Alac(),
       {
        "version  : 0 (0X00)",
        "flags    : 0 (0X000000)",
        "frame length    : 4,096 (0X00001000)",
        "compatible version : 0 (0X00)",
        "bit depth       : 16 (0X10)",
        "pb              : 40 (0X28)",
        "mb              : 10 (0X0A)",
        "kb              : 14 (0X0E)",
        "channels        : 2 (0X02)",
        "max run         : 255 (0X00FF)",
        "max frame bytes : 0 (0X00000000)",
        "avg bit rate    : 64,000 (0X0000FA00)",
        "sample rate     : 44,100 (0X0000AC44)",
       }},
      {"chnl speakers", DecodeChnlTwoChannels, &kChnlLayout, cb::ChnlSpeakers(),
       {
        "version  : 0 (0X00)",
        "flags    : 0 (0X000000)",
        "stream structure: 1 (0X01)",
        "defined layout  : 0 (0X00)",
        "   speaker position : 0 (0X00) L",
        "   speaker position : 126 (0X7E) explicit position",
        "      azimuth   : -30",
        "      elevation : 5",
       }},
      {"chnl layout", DecodeChnlTwoChannels, &kChnlLayout, cb::ChnlLayout(),
       {
        "version  : 0 (0X00)",
        "flags    : 0 (0X000000)",
        "stream structure: 3 (0X03)",
        "defined layout  : 2 (0X02)",
        "omitted channels map : 8 (0X00000008)",
        "object count    : 4 (0X04)",
       }},
      {"chnl v1", DecodeChnlTwoChannels, &kChnlLayout, cb::ChnlVersion1(),
       {
        "version  : 1 (0X01)",
        "flags    : 0 (0X000000)",
        "stream structure: 1 (0001 B)",
        "format ordering : 0 (0000 B)",
        "base channel count : 2 (0X02)",
        "defined layout  : 2 (0X02)",
        "Reserved        : 0 (0000 B)",
        "channel order definition : 1 (001 B)",
        "omitted channels present : 1 (1 B)",
        "omitted channels map : 1 (0X00000001)",
       }},
      {"chnl v1 speakers", DecodeChnlTwoChannels, &kChnlLayout, cb::ChnlVersion1Speakers(),
       {
        "version  : 1 (0X01)",
        "flags    : 0 (0X000000)",
        "stream structure: 1 (0001 B)",
        "format ordering : 0 (0000 B)",
        "base channel count : 2 (0X02)",
        "defined layout  : 0 (0X00)",
        "layout channel count : 2 (0X02)",
        "   speaker position : 1 (0X01) R",
        "   speaker position : 0 (0X00) L",
       }},
      {"pcmC", DecodePcmC, &kPcmCLayout, cb::PcmC(),
       {
        "version  : 0 (0X00)",
        "flags    : 0 (0X000000)",
        "format flags    : 1 (0X01) little-endian",
        "PCM sample size : 16 (0X10)",
       }},
  };
  // For each box, the payload is decoded, shown with the whole payload present, and compared as a
  // full vector, so an extra or missing line fails as surely as a wrong one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FieldListRecord rec;
    // Decoding works from the payload bytes alone; the file offset only comes in at Show time
    // through fieldOrigin.
    c.decode(ByteView(c.payload), rec);
    test::Session s;
    const Lines lines = Show(*c.layout, rec, c.payload.size(), c.payload.size(), s);
    EXPECT_EQ(lines, c.lines);
    const LineBuffer& b = s.doc.descriptionLines;
    // Every line that names bytes must stay within the payload. For a 4-byte payload a range must
    // start at or after 1000 and end at or before 1004. Lines with an empty range, such as section
    // headers like "------ NAL array #1", are skipped.
    for (std::size_t i = 0; i < b.size(); ++i) {
      const ByteRange r = b.range(i);
      if (r.empty()) continue;
      EXPECT_GE(r.offset, 1000u) << lines[i];
      EXPECT_LE(r.offset + r.size, 1000u + c.payload.size()) << lines[i];
    }
  }
}

// A box cut short by the end of the file: its decoder sees the bytes
// present; the fields past them show "(missing)" and name no bytes, and a
// run of bytes cut short shows what is there.
TEST(CodecBoxes, FieldsPastTheFileShowMissing) {
  // One cut-short case: the full payload, how many of its leading bytes the file is taken to hold,
  // and the lines expected at the end of the listing. Only the tail is compared, because the lines
  // before the cut match the full listing already tested.
  struct Cut {
    const char* name;
    FieldListDecode decode;
    const BoxLayout* layout;
    Bytes whole;
    std::size_t present;
    Lines tail;  // the last lines shown
  };
  // The present counts put the cut inside a field. For hvcC, 21 bytes leave both "NAL length - 1"
  // and "Number of arrays" missing, while 30 bytes end within the first NAL unit and show only its
  // first two bytes, 40 01.
  const Cut cuts[] = {
      {"dac3", DecodeDac3, &kDac3Layout, cb::Dac3(), 2,
       {"lfeon           : 1 (1 B)", "bit rate code   : (missing)", "Reserved        : (missing)"}},
      {"hvcC header", DecodeHvcC, &kHvcCLayout, cb::HvcC(), 21,
       {"NAL length - 1  : (missing)", "Number of arrays: (missing)"}},
      {"hvcC unit", DecodeHvcC, &kHvcCLayout, cb::HvcC(), 30,
       {"   NAL Length   : 3 (0X0003)", "      NAL 40 01"}},
      {"dfLa", DecodeDfLa, &kDfLaLayout, cb::DfLa(), 24,
       {"   total samples: (missing)", "   MD5          : (missing)"}},
      {"alac", DecodeAlac, &kAlacLayout, cb::Alac(), 26,
       {"avg bit rate    : 64,000 (0X0000FA00)", "sample rate     : (missing)"}},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.name);
    // Only the first present bytes are copied, so the decoder cannot see past the cut. Show is
    // still given the whole size as the declared payload size.
    const Bytes cut(c.whole.begin(), c.whole.begin() + static_cast<std::ptrdiff_t>(c.present));
    FieldListRecord rec;
    c.decode(ByteView(cut), rec);
    test::Session s;
    const Lines lines = Show(*c.layout, rec, c.whole.size(), c.present, s);
    ASSERT_GE(lines.size(), c.tail.size());
    // The last tail.size() lines are compared. The ASSERT_GE above keeps the iterator arithmetic
    // from going before begin().
    EXPECT_EQ(Lines(lines.end() - static_cast<std::ptrdiff_t>(c.tail.size()), lines.end()), c.tail);
    const LineBuffer& b = s.doc.descriptionLines;
    for (std::size_t i = 0; i < b.size(); ++i) {
      const ByteRange r = b.range(i);
      // A range may only name bytes the file holds, which is 1000 + present and not 1000 + the
      // whole size.
      if (!r.empty()) EXPECT_LE(r.offset + r.size, 1000u + c.present) << lines[i];
      // Every "(missing)" line must name no bytes, so selecting it cannot point into data that is
      // not there.
      if (lines[i].ends_with("(missing)")) EXPECT_TRUE(r.empty()) << lines[i];
    }
  }
}

// Counts and lengths far beyond the box: the decoders read what the
// payload holds and stop, whatever the fields promise.
TEST(CodecBoxes, HostileCountsAndLengthsStayInTheBox) {
  // The hostile hvcC payloads keep the real header's first 22 bytes. The cut test shows that byte
  // 22 is the array count, so the next push_back sets it.
  const Bytes hvcC = cb::HvcC();
  Bytes hvcCFarArrays(hvcC.begin(), hvcC.begin() + 22);
  // After the count comes a single array header that promises far more units and bytes than
  // follow. Only three bytes of data are appended, so a decoder that trusted the lengths would
  // read past the payload.
  hvcCFarArrays.push_back(255);  // 255 arrays of 65,535 units of 65,535 bytes
  for (std::uint8_t b : {0x20, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}) hvcCFarArrays.push_back(b);
  // This payload claims 255 arrays, but only ten three-byte array headers follow, each with a unit
  // count of zero. The decoder must stop at the end of the box and not invent the other 245
  // arrays.
  Bytes hvcCEmptyArrays(hvcC.begin(), hvcC.begin() + 22);
  hvcCEmptyArrays.push_back(255);  // arrays without units, to the end of the box
  for (int i = 0; i < 10; ++i) hvcCEmptyArrays.insert(hvcCEmptyArrays.end(), {0x21, 0, 0});
  // Each row gives a decoder, a hostile payload and an upper bound on the number of fields it may
  // record. The bounds are counts of what the payload can really hold: for "hvcC arrays to the
  // end" that is 29 fields plus five for each of the ten arrays present.
  const struct {
    const char* name;
    FieldListDecode decode;
    Bytes payload;
    std::size_t maxFields;
  } cases[] = {
      {"hvcC units past the end", DecodeHvcC, hvcCFarArrays, 32},
      {"hvcC arrays to the end", DecodeHvcC, hvcCEmptyArrays, 29 + 10 * 5},
      // A LEB128 size that never ends, then sizes of zero.
      {"av1C endless size", DecodeAv1C, cb::Join({{0x81, 4, 0x0C, 0}, {0x0A}, Bytes(12, 0xFF)}), 24},
      {"av1C empty OBUs", DecodeAv1C, cb::Join({{0x81, 4, 0x0C, 0}, {0x0A, 0, 0x0A, 0, 0x0A, 0}}), 14 + 3 * 8},
      {"vpcC init data", DecodeVpcC, {1, 0, 0, 0, 0, 10, 0x82, 1, 1, 1, 0xFF, 0xFF, 9, 9}, 14},
      {"dfLa empty blocks", DecodeDfLa, cb::Join({{0, 0, 0, 0}, Bytes(40, 0)}), 2 + 10 * 4},
      {"dfLa long block", DecodeDfLa, {0, 0, 0, 0, 0x84, 0xFF, 0xFF, 0xFF, 1, 2}, 7},
      {"dOps 255 channels", DecodeDOps, {0, 255, 0, 0, 0, 0, 0xBB, 0x80, 0, 0, 1, 1, 1, 0, 1}, 11},
      {"dec3 eight substreams", DecodeDec3, {0, 0x27, 0x00}, 14},
      {"chnl explicit to the end", DecodeChnlTwoChannels,
       cb::Join({{0, 0, 0, 0, 1, 0}, Bytes(3, 126)}), 9},
      {"colr empty ICC", DecodeColr, cb::Text("prof"), 2},
      {"mhaC configuration longer than the box", DecodeMhaC, {1, 13, 6, 0xFF, 0xFF, 1, 2}, 5},
      {"iacb OBU longer than the box", DecodeIacb, {1, 5, 0xF8, 0xFF, 0x7F, 1, 2}, 9},
      {"iacb endless sizes", DecodeIacb, cb::Join({{1}, Bytes(12, 0xFF)}), 2 + 2 * 6},
      {"ftab 65,535 fonts", DecodeFtab, {0xFF, 0xFF, 0, 1, 200, 'A', 'r'}, 5},
      {"kind without its zero bytes", DecodeKind, {0, 0, 0, 0, 'u', 'r', 'n'}, 4},
      {"vvcC units past the end", DecodeVvcC, {0, 0, 0, 0, 0xFE, 3, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 1}, 12},
      {"vvcC constraint bytes past the end", DecodeVvcC, {0, 0, 0, 0, 0xFF, 0, 0x02, 0xFF, 0x3F, 1}, 24},
      {"tsel attributes to the end", DecodeTsel, cb::Join({Bytes(8, 0), cb::Text("lang"), {1, 2}}), 4},
  };
  // No listing text is checked here, only that decoding stays bounded by the bytes given.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FieldListRecord rec;
    c.decode(ByteView(c.payload), rec);
    // The field count must stay under the row's bound whatever the counts in the payload promise.
    // The record's blob must not grow past the payload's size.
    EXPECT_LE(rec.fields.size(), c.maxFields);
    EXPECT_LE(rec.blob.size(), c.payload.size());
    test::Session s;
    // Every record is shown through the hvcC layout, whatever decoder built it. This runs
    // ShowFieldList over each hostile record, and its output is not inspected.
    Show(kHvcCLayout, rec, c.payload.size(), c.payload.size(), s);
  }
}

// A box of tens of thousands of empty OBUs makes several fields a byte: the
// listing stops at 100,000 fields and says so, and a long run of bytes
// shows its first 64 KiB.
TEST(CodecBoxes, ListingsStayBounded) {
  // An av1C header of four bytes followed by 20,000 two-byte OBUs with size zero. Each OBU adds
  // several fields, so the total would pass 100,000 fields well before the end of the payload.
  Bytes obus = {0x81, 4, 0x0C, 0};
  for (int i = 0; i < 20000; ++i) obus.insert(obus.end(), {0x0A, 0});
  FieldListRecord rec;
  DecodeAv1C(ByteView(obus), rec);
  // Decoding stops at 100,001 fields. The one field past the limit lets the listing tell that
  // there was more and add its closing notice.
  EXPECT_EQ(rec.fields.size(), 100001u);
  test::Session s;
  Lines lines = Show(kAv1CLayout, rec, obus.size(), obus.size(), s);
  // The notice is the listing's last line, written in the same comma-grouped number format as the
  // field values.
  EXPECT_EQ(lines.back(), "(the listing stops after 100,000 fields)");

  // This payload is four header bytes, one OBU header and then 70,000 bytes of 0x11. With no size
  // field, the OBU takes all the remaining bytes of the box.
  Bytes big = {0x81, 4, 0x0C, 0, 0x08};  // one OBU without a size field: to the end
  big.resize(big.size() + 70000, 0x11);
  FieldListRecord one;
  DecodeAv1C(ByteView(big), one);
  // The same Session is reused; Show clears the earlier lines first.
  lines = Show(kAv1CLayout, one, big.size(), big.size(), s);
  // 70,000 bytes minus the 65,536 shown (64 KiB) leaves 4,464, which are summed up in one trailing
  // line.
  EXPECT_EQ(lines.back(), "      OBU (4,464 more bytes)");
  // This is 14 header lines, 6 lines for the OBU header (the separator plus five bit fields, since
  // there is no size or extension), 4,096 rows of 16 bytes covering 65,536 bytes, and the one
  // "more bytes" line.
  EXPECT_EQ(lines.size(), 14u + 6u + 4096u + 1u);
}

// The configuration boxes of the ffmpeg-made files (tests/data/iso): the
// values ffprobe gives for their streams, and the NAL arrays by name.
TEST(CodecBoxes, RealFilesShowTheirConfiguration) {
  // Each row names a file under tests/data/iso, a box type, and lines that must appear somewhere
  // in that box's listing. Order and the other lines are not checked.
  const struct {
    const char* file;
    const char* box;
    Lines has;
  } cases[] = {
      {"hevc_opus.mp4", "hvcC",
       {"profile         : 1 (00001 B) Main", "level           : 30 (0X1E)",
        "chroma format   : 1 (01 B) 4:2:0", "Number of arrays: 4 (0X04)",
        "   NAL unit type: 32 (100000 B) VPS", "   NAL unit type: 33 (100001 B) SPS",
        "   NAL unit type: 34 (100010 B) PPS", "   NAL unit type: 39 (100111 B) prefix SEI",
        "      NAL 44 01 C0 73 C0 89"}},
      {"hevc_opus.mp4", "dOps",
       {"output channels : 1 (0X01)", "pre-skip        : 312 (0X0138)",
        "input sample rate : 48,000 (0X0000BB80)"}},
      {"hevc_opus.mp4", "fiel", {"fields          : 1 (0X01) progressive"}},
      {"hev1_ac3.mp4", "dac3",
       {"fscod           : 0 (00 B) 48000 Hz", "acmod           : 2 (010 B) 2/0",
        "lfeon           : 0 (0 B)"}},
      {"av1_flac.mp4", "av1C",
       {"seq profile     : 0 (000 B) Main", "   OBU type     : 1 (0001 B) sequence header",
        "   OBU size     : 10 (0X0A)"}},
      {"av1_flac.mp4", "dfLa",
       {"   block type   : 0 (0000000 B) STREAMINFO", "   sample rate  : 8,000 (0X001F40)",
        "   channels - 1 : 0 (000 B)", "   bits per sample - 1 : 15 (01111 B)"}},
      {"vp9_eac3.mp4", "vpcC", {"profile         : 0 (0X00)", "bit depth       : 8 (1000 B)"}},
      {"vp9_eac3.mp4", "dec3",
       {"independent substreams - 1 : 0 (000 B)", "   fscod        : 0 (00 B) 48000 Hz",
        "   acmod        : 2 (010 B) 2/0"}},
      {"alac.m4a", "alac", {"channels        : 2 (0X02)", "sample rate     : 8,000 (0X00001F40)"}},
      // The configurations and entries named, not decoded, and text and timecode entries.
      {"truehd.mp4", "dmlp", {"format_info    : 32,769 (0X00008001)", "peak_data_rate : 3,199 (0X0C7F)"}},
      {"mjpeg_tx3g.mp4", "tx3g",
       {"vertical-justification   : -1", "style font-ID         : 1 (0X0001)",
        "style font-size       : 16 (0X10)"}},
      {"mjpeg_tx3g.mp4", "ftab", {"entry-count      : 1 (0X0001)", "   font-name        : \"Arial\""}},
      {"aac_chapters.mp4", "chpl",
       {"chapter count : 2 (0X02)", "chapter 2", "   start (100 ns) : 2,000,000 (0X001E8480)"}},
      {"aac_chapters.mp4", "chap", {"track_ID      : 0 (0X00000000)"}},
      {"mjpeg_tmcd.mov", "tmcd",
       {"timescale             : 10,240 (0X00002800)", "frameDuration         : 2,048 (0X00000800)",
        "numberOfFrames        : 5 (0X05)"}},
  };
  // Each case opens its own Session, so tree indices found in one file are never used in another.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.box);
    test::Session s;
    s.Open(test::DataPath("iso/" + std::string(c.file)));
    // The last node of the type: the alac box, not its entry.
    int node = -1;
    // FindNode(box, n + 1) looks again starting after the last match, so the loop ends on the last
    // node of that type. For alac.m4a the last "alac" node is the configuration box inside the
    // entry, not the entry itself.
    for (int n = s.FindNode(c.box); n >= 0; n = s.FindNode(c.box, n + 1)) node = n;
    // The test asserts the node exists, so a file whose tree lacks the box fails here instead of
    // indexing node -1.
    ASSERT_GE(node, 0);
    const Lines lines = test::BoxLines(s, node);
    // Each wanted line is looked up in the whole listing, so its place among the other lines does
    // not matter.
    for (const std::string& want : c.has)
      EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want;
  }
}

// Entries of today's codecs in a built file: the codec names, profile and
// level, and the rate and channels of their configuration (a version 2
// QuickTime entry's own fields for lpcm), in the track listing and summary.
TEST(CodecEntries, BuiltEntriesNameTheirStreams) {
  // These 36 bytes (a 4-byte value, an 8-byte double and six 4-byte values) will overwrite the end
  // of an lpcm entry. The expected rate of 48,000 and 6 channels come from them, not from the
  // arguments passed to AudioEntry.
  Bytes lpcmV2;
  test::PutU32BE(lpcmV2, 72);
  test::PutU64BE(lpcmV2, 0x40E7700000000000);  // 48,000.0
  for (std::uint32_t v : {6u, 0x7F000000u, 24u, 0x0Cu, 18u, 1u}) test::PutU32BE(lpcmV2, v);
  Bytes lpcmEntry = test::AudioEntry("lpcm", 3, 1, {}, 2);
  // The copy targets end() - 36, exactly the size of lpcmV2, so it fills the entry's last bytes
  // without growing the entry.
  std::copy(lpcmV2.begin(), lpcmV2.end(), lpcmEntry.end() - 36);
  // Wraps test::Box so that nested box trees in the table below stay short.
  const auto box = [](std::string_view type, const Bytes& payload) { return test::Box(type, payload); };
  // Each row gives a sample entry and the handler of its track, then what ListTracks must report:
  // codec type, codec name, profile, level, sample rate and channels. Rate and channels are zero
  // for video rows, and profile and level are empty where none is decoded.
  const struct {
    Bytes entry;
    const char* handler;
    const char* codec;
    const char* codecName;
    const char* profile;
    const char* level;
    std::uint32_t rate, channels;
  } cases[] = {
      {test::VisualEntry("vp08", 64, 48, "", box("vpcC", cb::VpcC())), "vide", "vp08", "VP8",
       "Profile 0", "1.0", 0, 0},
      {test::VisualEntry("dvh1", 64, 48, "",
                         cb::Join({box("hvcC", cb::HvcC()), box("dvcC", cb::Dovi()),
                                   box("colr", cb::ColrNclx()), box("mdcv", cb::Mdcv()),
                                   box("clli", cb::Clli())})),
       "vide", "dvh1", "Dolby Vision", "Profile 8", "6", 0, 0},
      {test::VisualEntry("hvc1", 64, 48, "",
                         cb::Join({box("hvcC", cb::HvcC()), box("dvcC", cb::Dovi())})),
       "vide", "hvc1", "HEVC", "Main", "3.0", 0, 0},
      {test::VisualEntry("av01", 64, 48, "", box("av1C", cb::Av1CLongSize())), "vide", "av01",
       "AV1", "High", "2.1 High tier", 0, 0},
      // VVC: one sublayer, Main 10 at level 4.0 (general_level_idc 64), no arrays.
      {test::VisualEntry("vvc1", 64, 48, "",
                         cb::Join({box("vvcC", {0, 0, 0, 0, 0xFF, 0x00, 0x22, 0xBF, 0x01, 0x02, 0x40,
                                                0x80, 0x00, 0x00, 0x40, 0x00, 0x30, 0, 0, 0x00}),
                                   box("pasp", cb::Pasp())})),
       "vide", "vvc1", "VVC", "Main 10", "4.0", 0, 0},
      {test::VisualEntry("mjpa", 64, 48, "", box("fiel", cb::Fiel())), "vide", "mjpa",
       "Motion JPEG", "", "", 0, 0},
      {test::AudioEntry("ipcm", 2, 44100, cb::Join({box("pcmC", cb::PcmC()), box("chnl", cb::ChnlSpeakers())})),
       "soun", "ipcm", "PCM", "", "", 44100, 2},
      {lpcmEntry, "soun", "lpcm", "PCM", "", "", 48000, 6},
      {test::AudioEntry("ec-3", 2, 48000, box("dec3", cb::Dec3())), "soun", "ec-3", "E-AC-3", "", "",
       48000, 6},
      {test::AudioEntry("Opus", 2, 48000, box("dOps", cb::DOpsFamily1())), "soun", "Opus", "Opus",
       "", "", 48000, 6},
      {test::AudioEntry("fLaC", 2, 48000, box("dfLa", cb::DfLa())), "soun", "fLaC", "FLAC", "", "",
       44100, 2},
      // No configuration decoded: the entry's own channel count and rate.
      {test::AudioEntry("ac-4", 2, 48000, {}), "soun", "ac-4", "AC-4", "", "", 48000, 2},
      // dac4's fs_index (1: 48 kHz) over the entry's 44.1 kHz; encrypted, frma names it.
      {test::AudioEntry("ac-4", 2, 44100, box("dac4", {0x20, 0x20, 0x00})), "soun", "ac-4", "AC-4",
       "", "", 48000, 2},
      {test::AudioEntry("enca", 2, 44100,
                        cb::Join({box("dac4", {0x20, 0x20, 0x00}),
                                  box("sinf", box("frma", cb::Text("ac-4")))})),
       "soun", "enca", "AC-4", "", "", 48000, 2},
      {test::AudioEntry("ima4", 1, 22050, {}), "soun", "ima4", "IMA ADPCM", "", "", 22050, 1},
  };
  // Every row goes through the same minimal file, so any difference in the reported values comes
  // from the entry alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codec);
    // The sample table has one stsd entry and an stsz with 100 and 3, giving the track some
    // samples next to its description.
    const Bytes stbl = box("stbl", cb::Join({test::Stsd(1, {c.entry}), test::Stsz(100, 3)}));
    // The file holds an ftyp, then a moov with an mvhd and one track. The track's width and height
    // are shifted left by 16 bits, so the fixed-point values stand for 64 by 48.
    const Bytes file = cb::Join(
        {test::Ftyp("isom", 0, {"isom"}),
         box("moov", cb::Join({test::Mvhd(1000, 1000, 2),
                               test::Track({.width = 64 << 16, .height = 48 << 16}, c.handler,
                                           {stbl})}))});
    // The entry bytes are written to a real temporary file because Session::Open reads from a
    // path.
    test::TempFile f(file, "codec.mp4");
    test::Session s;
    s.Open(f.path());
    const std::vector<TrackInfo> tracks = ListTracks(s.doc);
    ASSERT_EQ(tracks.size(), 1u);
    const TrackInfo& t = tracks[0];
    EXPECT_EQ(t.codec, c.codec);
    EXPECT_EQ(t.codecName, c.codecName);
    EXPECT_EQ(t.profile, c.profile);
    EXPECT_EQ(t.level, c.level);
    EXPECT_EQ(t.sampleRate, c.rate);
    EXPECT_EQ(t.channels, c.channels);
    // The summary names the stream with its profile and level.
    std::string name = c.codecName;
    // The expected summary name is built the way the summary builds it. An empty profile or level
    // adds nothing: "HEVC" with "Main" and "3.0" gives "HEVC Main, level 3.0", while "PCM" stays
    // "PCM".
    if (*c.profile) name += std::string(" ") + c.profile;
    if (*c.level) name += std::string(", level ") + c.level;
    const auto info = test::SummaryInfo(s);
    // A nonzero rate marks a sound row. Audio lines carry an indented "Audio Format" label, and
    // video lines a "Video Format" label without indent.
    const std::string want = std::string(c.rate ? "   Audio Format     : " : "Video Format : ") + name;
    // Any summary line with exactly this text passes, so the line's position in the summary is not
    // fixed.
    EXPECT_TRUE(std::any_of(info.begin(), info.end(), [&](const InfoLine& l) { return l.text == want; }))
        << want;
    // A well-formed built file must not add any entry to the document's problem list.
    EXPECT_EQ(s.doc.problems.size(), 0u);
  }
}


// An entry of no row of its own in a video or sound track is read as an
// entry of that media: its fixed part shown, its boxes walked, the riding
// boxes of its media decoded; in a track of another media it stays a leaf.
TEST(CodecEntries, EntriesOfNoRowAreReadByTheirTrackMedia) {
  // Same wrapper as in the test above, kept local to this test.
  const auto box = [](std::string_view type, const Bytes& payload) { return test::Box(type, payload); };
  // Each row puts an entry of the unknown type "zzzz" into a track of the given handler. It gives
  // how many nodes must appear inside the entry, which riding box must be decoded and how its
  // first line begins, and the values ListTracks must read from the entry's fixed part.
  const struct {
    const char* what;
    Bytes entry;
    const char* handler;
    int children;           // the nodes inside the entry
    const char* rider;      // the riding box decoded in it, "" for none
    const char* riderLine;  // the start of the rider's first line
    std::uint32_t width, rate, channels;
  } cases[] = {
      {"a sound entry", test::AudioEntry("zzzz", 2, 22050, box("btrt", cb::Btrt())), "soun",
       1, "btrt", "buffer size DB  : ", 0, 22050, 2},
      {"a video entry", test::VisualEntry("zzzz", 80, 60, "", box("pasp", cb::Pasp())), "vide",
       1, "pasp", "h spacing       : ", 80, 0, 0},
      {"a hint entry stays a leaf", test::AudioEntry("zzzz", 2, 22050, box("btrt", cb::Btrt())),
       "hint", 0, "", "", 0, 0, 0},
  };
  // All rows build the same file shape as in BuiltEntriesNameTheirStreams, so only the entry type
  // and the handler change from the earlier cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes stbl = box("stbl", cb::Join({test::Stsd(1, {c.entry}), test::Stsz(100, 3)}));
    const Bytes file = cb::Join(
        {test::Ftyp("isom", 0, {"isom"}),
         box("moov", cb::Join({test::Mvhd(1000, 1000, 2),
                               test::Track({.width = 64 << 16, .height = 48 << 16}, c.handler,
                                           {stbl})}))});
    test::TempFile f(file, "entry.mp4");
    test::Session s;
    s.Open(f.path());
    // Index 0 holds a node before the entry, so a found entry must have an index above zero.
    // TreeText() prints the whole tree when it is not found.
    const int entry = s.FindNode("zzzz");
    ASSERT_GT(entry, 0) << s.TreeText();
    // The stsz node follows the entry's subtree as the last node. Nodes after the entry number
    // TreeNodeCount() - 1 - entry, and one fewer without stsz. A hint entry is a leaf, which
    // leaves zero.
    EXPECT_EQ(s.ui.TreeNodeCount() - 2 - entry, c.children) << s.TreeText();  // then stsz
    if (*c.rider) {
      // The riding box must be the entry's first child, right after it in the tree. That shows it
      // was walked as a child and not found somewhere else.
      const int node = s.FindNode(c.rider);
      ASSERT_EQ(node, entry + 1);
      const std::vector<std::string> lines = test::BoxLines(s, node);
      ASSERT_FALSE(lines.empty());
      // Only the start of the first line is compared, so the value and its formatting may change
      // without breaking the test.
      EXPECT_EQ(lines[0].substr(0, std::string(c.riderLine).size()), c.riderLine);
    }
    const std::vector<TrackInfo> tracks = ListTracks(s.doc);
    // Even an unknown entry type produces a track. Its codec is the raw entry type, and the rate
    // and channels come from the entry's fixed fields, or zero for a hint track.
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].codec, "zzzz");
    EXPECT_EQ(tracks[0].sampleRate, c.rate);
    EXPECT_EQ(tracks[0].channels, c.channels);
    // Width is checked only for the video row, where it is nonzero. The sound and hint rows leave
    // it unchecked.
    if (c.width) {
      EXPECT_EQ(tracks[0].width, c.width);
    }
  }
}

// uuid boxes: the XMP packet and the spherical metadata named, their XML
// as text; any other user type's data as bytes. A padding box of 100 KB
// keeps the first 64 KiB.
TEST(OpaqueBoxes, UserTypesAreNamedAndPaddingIsBounded) {
  // The 16-byte user type that the listing below names as XMP. The other user type below is
  // sixteen 0x11 bytes.
  const Bytes xmp = {0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8,
                     0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC};
  const Bytes other(16, 0x11);
  // Each row gives a uuid payload, which is the 16-byte user type followed by its data, and the
  // full listing expected for it.
  const struct {
    const char* name;
    Bytes payload;
    Lines lines;
  } cases[] = {
      {"XMP", cb::Join({xmp, cb::Text("<x:xmpmeta/>")}),
       {"usertype        : 13,725,511,287,694,770,920 (0XBE7ACFCB97A942E8) XMP metadata",
        "usertype (low)  : 11,272,960,205,666,889,644 (0X9C71999491E3AFAC)",
        "XML             : \"<x:xmpmeta/>\""}},
      {"another user type", cb::Join({other, {1, 2}}),
       {"usertype        : 1,229,782,938,247,303,441 (0X1111111111111111)",
        "usertype (low)  : 1,229,782,938,247,303,441 (0X1111111111111111)",
        "data            : 01 02"}},
  };
  // These rows go straight through DecodeUuid and Show with the uuid layout, without building a
  // file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FieldListRecord rec;
    DecodeUuid(ByteView(c.payload), rec);
    test::Session s;
    EXPECT_EQ(Show(kUuidLayout, rec, c.payload.size(), c.payload.size(), s), c.lines);
  }
  // A file with a 100,000-byte free box between the ftyp and the moov, to see how much of a
  // padding box is kept.
  const Bytes file = cb::Join({test::Ftyp("isom", 0, {"isom"}), test::Box("free", Bytes(100000, 7)),
                               test::Box("moov", test::Mvhd(1000, 1000, 2))});
  test::TempFile f(file, "padding.mp4");
  test::Session s;
  // Opening the file records the free box in the opaque table.
  s.Open(f.path());
  // The file's one padding box makes exactly one entry in the opaque table.
  ASSERT_EQ(Iso(s.doc).tables.opaqueTable.count, 1u);
  // The blob keeps 65,536 bytes (64 KiB) and drops the other 34,464.
  EXPECT_EQ(Iso(s.doc).tables.opaqueTable.At(0).blob.size(), 65536u);
  // Cutting the blob short is not counted as a problem in the file.
  EXPECT_EQ(s.doc.problems.size(), 0u);
}

// A hint track's entry walks its boxes; camera user data shows its text.
TEST(TrackExtras, HintEntriesAndCameraUserData) {
  // Same box wrapper as in the entry tests.
  const auto box = [](std::string_view type, const Bytes& payload) { return test::Box(type, payload); };
  // An rtp entry with 16 fixed bytes and a tims child. Its last two fixed bytes, 05 DC, are the
  // maxpacketsize 1,500 expected below, and the tims bytes 00 00 3E 80 give its value of 16,000.
  const Bytes rtp = box("rtp ", cb::Join({{0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0x05, 0xDC},
                                         box("tims", {0, 0, 0x3E, 0x80})}));
  // The hint track's stsd holds only this rtp entry.
  const Bytes stbl = box("stbl", cb::Join({test::Stsd(1, {rtp}), test::Stsz(100, 3)}));
  // User data with two boxes. The first one's text length field says 8 while its text is 11
  // characters long, so only "+48.8+00" is shown. FIRM holds plain text.
  const Bytes udta = box("udta", cb::Join({box("\xA9xyz", cb::Join({{0, 8, 0x15, 0xC7}, cb::Text("+48.8+002.3")})),
                                          box("FIRM", cb::Text("HD9.01"))}));
  // The udta sits in the moov beside the hint track, not inside it. The track has zero width and
  // height.
  const Bytes file = cb::Join(
      {test::Ftyp("isom", 0, {"isom"}),
       box("moov", cb::Join({test::Mvhd(1000, 1000, 2),
                             test::Track({.width = 0, .height = 0}, "hint", {stbl}), udta}))});
  // The file is written under the name "hint.mp4" and opened from there.
  test::TempFile f(file, "hint.mp4");
  test::Session s;
  s.Open(f.path());
  // Each row names a tree label and lines that must appear in its listing.
  const struct {
    const char* label;
    Lines has;
  } cases[] = {
      {"rtp ", {"maxpacketsize         : 1,500 (0X000005DC)"}},
      {"tims", {"value         : 16,000 (0X00003E80)"}},
      {"\xC2\xA9xyz", {"text length   : 8 (0X0008)", "text          : \"+48.8+00\""}},
      {"FIRM", {"text          : \"HD9.01\""}},
  };
  // Each node is found by its label and its listing searched. Order does not matter, and the tree
  // is printed on failure.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // As above, index 0 is another node, so a match must have an index above zero.
    const int node = s.FindNode(c.label);
    ASSERT_GT(node, 0) << s.TreeText();
    const Lines lines = test::BoxLines(s, node);
    for (const std::string& want : c.has)
      EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want;
  }
  // The hint track still yields one track, named by its entry as an RTP hint stream.
  const std::vector<TrackInfo> tracks = ListTracks(s.doc);
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_EQ(tracks[0].codecName, "RTP hint");
}

}  // namespace
}  // namespace tav
