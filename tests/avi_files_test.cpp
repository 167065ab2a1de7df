// Real AVI files written by ffmpeg (tests/data/avi, with the commands that
// made them), opened end to end through tavrelin-inspect --json. The
// expected values are what ffprobe reported for the same files. They guard
// the walk and the summary against what a real muxer writes: JUNK-reserved
// super-index space, vprp chunks, key frames flagged in idx1, empty frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_inspect.h"

namespace tav {
namespace {

using test::InspectAll;

// The description of the first selected node with this label.
std::vector<std::string> DescriptionOf(const nlohmann::json& j, const std::string& label,
                                       int occurrence = 0) {
  // Walks the tree nodes in order. A node's "index" picks its entry in "selections", whose
  // "description" is that node's list of text lines.
  for (const auto& node : j["tree"]) {
    // The decrement runs only when the label matches, because || short-circuits. So occurrence 1
    // skips the first "strh" and returns the second.
    if (node["label"] != label || occurrence-- > 0) continue;
    return j["selections"][node["index"].get<int>()]["description"];
  }
  // When no node matches, this gives an empty list, so a following Has check fails instead of
  // throwing.
  return {};
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// One row per test file, checked in AgreeWithFfprobe: the facts ffprobe reported and the texts
// this program derives from them.
struct RealFile {
  const char* name;
  // What ffprobe reported.
  int size;
  int streams;
  const char* codecTag;
  int width, height;
  int frameRate;
  int frames;
  int keyFrames;
  const char* audioFormat;
  int sampleRate;
  int channels;
  // What this program adds from the same facts.
  const char* codecDescription;
  const char* compression;
};

// xvid_mp3.avi has 17 frames, 3 of them key frames; mjpeg_pcm.avi has 5, all key. Both are 4:3 and
// 8,000 Hz mono, which lets some expected lines below be written as fixed text.
const RealFile kFiles[] = {
    {"xvid_mp3.avi", 8046, 2, "XVID", 64, 48, 10, 17, 3,
     "MPEGLAYER3 (ISO/MPEG Layer3 Format Tag)(0X0055)", 8000, 1, "Xvid (MPEG-4)(XVID)", "XVID"},
    {"mjpeg_pcm.avi", 9444, 2, "MJPG", 32, 24, 10, 5, 5, "PCM (Microsoft Corporation)(0X0001)", 8000, 1,
     "Motion JPEG(MJPG)", "MJPG"},
};

TEST(AviFiles, AgreeWithFfprobe) {
  for (const RealFile& f : kFiles) {
    SCOPED_TRACE(f.name);
    // TAVRELIN_TEST_DATA is a macro naming the test data directory; the files sit under its avi
    // subdirectory.
    const auto j = InspectAll(std::string(TAVRELIN_TEST_DATA) + "/avi/" + f.name);
    EXPECT_EQ(j["formatFlags"], 4);
    EXPECT_EQ(j["fileSize"], f.size);
    EXPECT_TRUE(j["description"].empty());

    std::vector<std::string> labels;
    for (const auto& node : j["tree"]) labels.push_back(node["label"]);
    // Each stream has exactly one LIST strl node, so their count equals the stream count.
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "LIST strl"), f.streams);
    for (const char* label : {"RIFF AVI ", "LIST hdrl", "avih", "LIST movi", "idx1"})
      EXPECT_EQ(std::count(labels.begin(), labels.end(), label), 1) << label;

    std::vector<std::string> info;
    for (const auto& line : j["info"]) info.push_back(line["text"]);
    // For example "64 x 48". The "(1.33 : 1)" ratio holds for both files since 64/48 = 32/24 =
    // 4/3.
    const std::string size = std::to_string(f.width) + " x " + std::to_string(f.height);
    EXPECT_TRUE(Has(info, "  프레임 속도        : " + std::to_string(f.frameRate) + " Frame/초"));
    EXPECT_TRUE(Has(info, "  크기 (비율)        : " + size + " (1.33 : 1)"));
    EXPECT_TRUE(Has(info, "  BITMAP 크기        : " + size));
    EXPECT_TRUE(Has(info, std::string("  압축 코덱 (FourCC) : ") + f.codecDescription));
    EXPECT_TRUE(Has(info, "  Stream Length      : " + std::to_string(f.frames)));
    // Both files sample at 8,000 Hz, so this line is fixed text.
    EXPECT_TRUE(Has(info, "  샘플 비율          : 8,000 Hz"));
    EXPECT_TRUE(Has(info, "  음악 채널 수       : " + std::to_string(f.channels)));
    EXPECT_TRUE(Has(info, std::string("  압축 코덱          : ") + f.audioFormat));
    EXPECT_TRUE(Has(info, "  인덱스 정보        : 전체프레임-" + std::to_string(f.frames) +
                              "/키프레임-" + std::to_string(f.keyFrames)));

    // The hex form is built by appending the count to "0X0000000", which gives eight hex digits
    // only for counts 0 to 9.
    EXPECT_TRUE(Has(DescriptionOf(j, "avih"), "Streams           : " + std::to_string(f.streams) +
                                                  " (0X0000000" + std::to_string(f.streams) + ")"));
    // The first strh is the video stream's and the second (occurrence 1) the audio stream's; the
    // strf nodes follow the same order.
    EXPECT_TRUE(Has(DescriptionOf(j, "strh"), std::string("Codec            : ") + f.codecTag));
    EXPECT_TRUE(Has(DescriptionOf(j, "strh", 1), "Type             : audio (auds)"));
    EXPECT_TRUE(Has(DescriptionOf(j, "strf"), std::string("Compression Type : ") + f.compression));
    const auto audio = DescriptionOf(j, "strf", 1);
    EXPECT_TRUE(Has(audio, "Sample Rate       : 8,000 (0X00001F40)"));
    EXPECT_TRUE(Has(audio, "Channels          : " + std::to_string(f.channels) + " (0X000" +
                               std::to_string(f.channels) + ")"));
    const auto idx1 = DescriptionOf(j, "idx1");
    EXPECT_TRUE(Has(idx1, "   Total Sample Count  : " + std::to_string(f.frames)));
    EXPECT_TRUE(Has(idx1, "   KeySample Count     : " + std::to_string(f.keyFrames)));
    // The idx1 description has one line starting "Sample #" per key sample, so counting that
    // prefix must give the key frame count.
    EXPECT_EQ(std::count_if(idx1.begin(), idx1.end(),
                            [](const std::string& l) { return l.rfind("Sample #", 0) == 0; }),
              f.keyFrames);
  }
}

}  // namespace
}  // namespace tav
