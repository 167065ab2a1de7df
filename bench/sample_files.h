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
  bool co64 = false;        // chunk offsets in co64 (64-bit) instead of stco
  bool movieFirst = false;  // moov before mdat (a file made for streaming)
  // 0: the media data hold the samples and nothing else; larger: the media
  // data box has this payload (the 64-bit size form past 4 GiB), the chunks
  // spread evenly over it.
  std::uint64_t mediaDataBytes = 0;
};

// The AVI: RIFF "AVI " (hdrl with two strl lists, each with a super index,
// odml, INFO, movi, idx1) followed by RIFF "AVIX" parts. Each part holds the
// same number of video frames (MJPEG, every frame a key frame) and audio
// chunks (PCM), listed in standard-index chunks of 10,000 entries per
// stream; the first part is also listed in idx1. Only the sizes of the
// movi lists differ between files made with different byte counts.
struct AviSampleLayout {
  std::uint64_t aviMoviBytes = 512ull << 20;   // movi of the first RIFF
  std::uint64_t avixMoviBytes = 768ull << 20;  // movi of each AVIX part
  std::uint32_t framesPerPart = 100000;
  std::uint32_t avixParts = 1;
};

struct SampleFile {
  std::string name;  // file name inside the directory
  std::string what;  // one line for the reports
};

// Writes the file; false when it could not be written.
bool WriteIsoSample(const std::filesystem::path& path, const IsoSampleLayout& layout = {});
bool WriteAviSample(const std::filesystem::path& path, const AviSampleLayout& layout = {});

// A fragmented MP4 of `fragments` moof/mdat pairs (iso6): an empty video
// and audio track with their trex, then per fragment one track fragment of
// 10 video samples (7 boxes a fragment).
bool WriteFragmentedSample(const std::filesystem::path& path, std::uint32_t fragments);

// The set that the benchmarks and bench/compare.sh use, written into dir:
// mp4-250k.mp4, avi-1.25g.avi and avi-3.75g.avi (the same frames and
// indexes as the 1.25 GiB file, in larger movi lists), mp4-frag-100k.mp4.
std::vector<SampleFile> SampleSet();
bool WriteSampleSet(const std::filesystem::path& dir);

// Files past 4 GiB, each beside a small file of the same layout:
// avi-odml-1g.avi and avi-odml-100g.avi (an AVI part and 99 AVIX parts of
// 10,000 frames each, movi lists of 10 MiB or 1 GiB), mp4-co64-start.mp4
// (the 250,000-sample movie with co64, before its media data) and
// mp4-co64-20g.mp4 (the same movie after 20 GiB of media data).
std::vector<SampleFile> LargeSampleSet();
bool WriteLargeSampleSet(const std::filesystem::path& dir);

// Files for the command line's memory: boxes-1m.mp4 (a movie box of
// 1,000,000 empty boxes) and ix-overlap.avi (272 KiB whose super index names
// 1,000 standard-index chunks that each claim nearly 4 GiB, so that every
// one of their nodes dumps 256 KiB of the file).
std::vector<SampleFile> CliSampleSet();
bool WriteCliSampleSet(const std::filesystem::path& dir);

}  // namespace tav::bench
