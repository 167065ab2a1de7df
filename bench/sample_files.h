// Large sample files for the benchmarks and the peer comparison, built in
// code: an MP4 whose tables describe 250,000 video samples, and AVI files
// over 1 GiB with OpenDML super indexes, standard-index chunks and an AVIX
// part. The media data are holes of a sparse file: the sizes and offsets in
// the indexes are real, the bytes they point to are never written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tav::bench {

// The MP4: ftyp, mdat (a hole), then moov with an H.264 video track and an
// AAC audio track, interleaved in chunks of 0.2 seconds.
struct IsoSampleLayout {
  std::uint32_t videoSamples = 250000;  // 25 frames per second
  // With variable frame durations every stts entry differs from the last,
  // so stts has one entry per sample (as from a phone camera).
  bool variableFrameRate = true;
};

// The AVI: RIFF "AVI " (hdrl with two strl lists, each with a super index,
// odml, INFO, movi, idx1) followed by one RIFF "AVIX". Each part holds the
// same number of video frames (MJPEG, every frame a key frame) and audio
// chunks (PCM), listed in standard-index chunks of 10,000 entries per
// stream; the first part is also listed in idx1. Only the sizes of the two
// movi lists differ between files made with different byte counts.
struct AviSampleLayout {
  std::uint64_t aviMoviBytes = 512ull << 20;   // movi of the first RIFF
  std::uint64_t avixMoviBytes = 768ull << 20;  // movi of the AVIX part
  std::uint32_t framesPerPart = 100000;
};

struct SampleFile {
  std::string name;  // file name inside the directory
  std::string what;  // one line for the reports
};

// Writes the file; false when it could not be written.
bool WriteIsoSample(const std::filesystem::path& path, const IsoSampleLayout& layout = {});
bool WriteAviSample(const std::filesystem::path& path, const AviSampleLayout& layout = {});

// The set that the benchmarks and bench/compare.sh use, written into dir:
// mp4-250k.mp4, avi-1.25g.avi and avi-3.75g.avi (the same frames and
// indexes as the 1.25 GiB file, in larger movi lists).
std::vector<SampleFile> SampleSet();
bool WriteSampleSet(const std::filesystem::path& dir);

}  // namespace tav::bench
