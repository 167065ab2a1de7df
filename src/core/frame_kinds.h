// The frame kinds of a video track's samples, read from the file without
// decoding: each sample's first bytes go to the track's frame reader
// (codec/frame_reader.h). They come from one positioned read into a block
// the track keeps: a small sample's read takes 32 KiB, so that the samples
// after it in its chunk are served from the same block.
// The reader keeps what earlier samples carried (in-band parameter sets,
// the kinds of AV1 and VP9 reference slots): ask in decode order.
#pragma once

#include <cstdint>
#include <memory>

#include "base/file_access.h"
#include "codec/frame_reader.h"
#include "core/samples.h"

namespace tav {

class Document;

class FrameKinds {
 public:
  // Track k of the document (the order of ListTracks and SampleTracks).
  FrameKinds(const Document& doc, std::size_t k);
  ~FrameKinds();

  // The codec's frame headers are read (a video codec the program knows,
  // and the file could be opened again).
  bool readable() const { return reader_.codec() != VideoCodec::kNone && handle_.valid(); }
  VideoCodec codec() const { return reader_.codec(); }
  // What the headers of sample s say; kUnknown when they say nothing.
  FrameFacts Kind(const Sample& s);

  // Bytes of a sample read at once: enough for the parameter sets and the
  // first slice header of the first NAL units, or for a frame header.
  static constexpr std::uint32_t kHeadBytes = 4096;
  static constexpr std::uint32_t kBlockBytes = 32768;

 private:
  class FileSample;
  FileHandle handle_;
  FrameReader reader_;
  ScratchBuffer block_;
  FileOffset blockAt_ = 0;
  std::span<const std::uint8_t> blockBytes_;
  ScratchBuffer more_;
};

}  // namespace tav
