// Typed fields: names and units made from labels, and the values of the
// muxer-made files checked against what ffprobe reads from the same files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "output/field.h"
#include "output/format.h"
#include "support/inspect.h"

namespace tav {
namespace {

TEST(TypedFields, NamesAndUnitsFollowTheLabel) {
  struct Row {
    const char* labelText;
    const char* label;
    const char* name;
    const char* unit;
  };
  const Row rows[] = {
      {"Timescale     : ", "Timescale", "timescale", "Hz"},
      {"Track ID      : ", "Track ID", "trackId", ""},
      {"Creation Time : \n   ", "Creation Time", "creationTime", "s"},
      {"   Reserved", "Reserved", "reserved", ""},
      {"Entry #12  : ", "Entry #12", "entry", ""},
      {"   ES_ID      : ", "ES_ID", "esId", ""},
      {"      Avg. BitRate: ", "Avg. BitRate", "avgBitRate", ""},
      {"      objectTypeIndication : ", "objectTypeIndication", "objectTypeIndication", ""},
      {"Quality(-1~10000): ", "Quality(-1~10000)", "quality", ""},
      {"   Sample Size : ", "Sample Size", "sampleSize", "bytes"},
      {"Duration Time : ", "Duration Time", "durationTime", "ticks"},
      {"Width            : ", "Width", "width", "px"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.labelText);
    const TypedField f = MakeField(0, r.labelText, FieldValue::Unsigned(1));
    EXPECT_EQ(f.label, r.label);
    EXPECT_EQ(f.name, r.name);
    EXPECT_EQ(f.unit, r.unit);
  }
}

// The fields of the n-th node labelled `label`.
std::vector<TypedField> FieldsOf(test::Session& s, const std::string& label, int nth) {
  int node = -1;
  for (int i = 0; i <= nth; ++i) node = s.FindNode(label, node + 1);
  if (node < 0) return {};
  s.Select(node);
  return s.ui.descriptionFields;
}

// The first field named `name`: its value as a number (integers and reals).
double NumberOf(const std::vector<TypedField>& fields, const std::string& name) {
  for (const TypedField& f : fields) {
    if (f.name != name) continue;
    switch (f.value.kind) {
      case FieldValue::Kind::kUnsigned:
        return static_cast<double>(f.value.u);
      case FieldValue::Kind::kSigned:
        return static_cast<double>(f.value.s);
      case FieldValue::Kind::kReal:
        return f.value.real;
      default:
        return -1;
    }
  }
  return -2;
}

// Values ffprobe gives for these files (time_base, width, height,
// sample_rate, channels, profile), read here from the boxes and chunks that
// hold them.
TEST(TypedFields, ValuesOfMuxerMadeFilesMatchAnIndependentReader) {
  struct Row {
    const char* file;
    const char* node;
    int nth;
    const char* name;
    double value;
  };
  const Row rows[] = {
      {"iso/h264_aac.mp4", "mdhd", 0, "timescale", 10240},  // time_base 1/10240
      {"iso/h264_aac.mp4", "mdhd", 1, "timescale", 8000},
      {"iso/h264_aac.mp4", "avc1", 0, "width", 64},
      {"iso/h264_aac.mp4", "avc1", 0, "height", 48},
      {"iso/h264_aac.mp4", "tkhd", 0, "videoWidth", 64},
      {"iso/h264_aac.mp4", "avcC", 0, "h264Profile", 66},  // Constrained Baseline
      {"iso/hevc_opus.mp4", "hvc1", 0, "width", 64},
      {"iso/hevc_opus.mp4", "dOps", 0, "inputSampleRate", 48000},
      {"iso/hevc_opus.mp4", "Opus", 0, "channelCount", 1},
      {"iso/twos.mov", "mdhd", 0, "timescale", 8000},
      {"iso/twos.mov", "twos", 0, "channelCount", 2},
      {"avi/h264_flac.avi", "strf", 0, "width", 64},
      {"avi/h264_flac.avi", "strf", 0, "height", 48},
      {"avi/h264_flac.avi", "strf", 1, "sampleRate", 8000},
      {"avi/h264_flac.avi", "strf", 1, "channels", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.file) + " " + r.node + " " + r.name);
    test::Session s;
    s.doc.descriptionLines.keepFields(true);
    s.Open(std::string(TAVRELIN_TEST_DATA) + "/" + r.file);
    EXPECT_EQ(NumberOf(FieldsOf(s, r.node, r.nth), r.name), r.value);
  }
}

// Every value line of every file in tests/data has a typed value, or shows
// that its bytes are missing.
TEST(TypedFields, EveryValueLineOfTheTestFilesIsTyped) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(TAVRELIN_TEST_DATA)) {
    if (!e.is_regular_file() || e.path().extension() == ".md") continue;
    test::Session s;
    s.doc.descriptionLines.keepFields(true);
    s.Open(e.path().string());
    for (int n = 1; n < s.ui.TreeNodeCount(); ++n) {
      s.Select(n);
      EXPECT_EQ(s.ui.descriptionFields.size(), s.ui.descriptionValueLines);
      for (const TypedField& f : s.ui.descriptionFields) {
        if (f.value.empty() && f.shownValue != kMissingValue)
          ADD_FAILURE() << e.path().filename() << " node " << n << ": "
                        << s.ui.description[f.line];
      }
    }
  }
}

// A field the file does not hold has no value; the text of a field with
// no typed form is kept as shown.
TEST(TypedFields, MissingAndUntypedValues) {
  LineBuffer lines;
  lines.keepFields(true);
  lines.appendParts("Timescale     : ", FormatCount32(90000));
  lines.append("------");
  lines.appendParts("Name : ", kMissingValue);
  lines.appendParts("Video Width (64): 64 (0X00400000>>16)");
  const std::vector<TypedField> fields = lines.fields();
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].line, 0u);
  EXPECT_EQ(fields[0].value.u, 90000u);
  EXPECT_EQ(fields[1].line, 2u);
  EXPECT_TRUE(fields[1].value.empty());
  EXPECT_EQ(fields[1].shownValue, kMissingValue);
  EXPECT_EQ(fields[2].label, "Video Width (64)");
  EXPECT_EQ(fields[2].name, "videoWidth");
  EXPECT_EQ(fields[2].shownValue, "64 (0X00400000>>16)");
}

}  // namespace
}  // namespace tav
