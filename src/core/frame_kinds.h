// The frame kinds of a video track's samples, read from the file without
// decoding: each sample's first bytes (one positioned read into a buffer
// the track keeps) go to the track's frame reader (codec/frame_reader.h).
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

 private:
  class FileSample;
  FileHandle handle_;
  FrameReader reader_;
  ScratchBuffer head_;
  ScratchBuffer more_;
};

}  // namespace tav
