// The document: everything that belongs to one loaded file, passed
// explicitly to the walks and displays, so that two files can be open in
// one process. Also the open-file flow and the selection handling.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/file_access.h"
#include "codec/video_codec.h"
#include "core/node_tree.h"
#include "core/hexdump.h"
#include "core/problems.h"
#include "core/timeline.h"
#include "core/registry.h"
#include "core/toolkit.h"
#include "core/track_info.h"
#include "output/line_buffer.h"

namespace tav {

struct IsoState;  // iso/tables.h
struct AviState;  // avi/tables.h

inline constexpr const char* kVersionText = "0.6.3";
inline constexpr const char* kCaptionPrefix = "(QOR) Tavrelin ";

// FormatFlags bit values. An ISO file with a movie box is kFormatIso alone;
// one without (a recorder that crashed before writing it) is
// kFormatMdatOnly: its top-level boxes are walked all the same.
inline constexpr std::uint32_t kFormatIso = 1;
inline constexpr std::uint32_t kFormatMdatOnly = 2;
inline constexpr std::uint32_t kFormatAvi = 4;

struct LoadedFile {
  std::string fullName;
  std::string filePath;  // up to and including the last '/'
  std::string bareName;  // after the last '/'
  FileHandle handle;     // open only while LoadFile runs
  std::uint64_t fileSize = 0;  // the real size, whatever it is
  std::uint32_t formatFlags = 0;
  std::int32_t nodeCount = 0;
};

class Document {
 public:
  explicit Document(Toolkit& toolkit, std::uint32_t scratchCapacity = kScratchBufferSize);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  Toolkit& ui;
  std::string openDialogName;  // the name the next LoadFile opens
  LoadedFile file;
  ScratchBuffer scratch;
  NodeRegistry registry;
  NodeTree tree;  // read from the registry after each walk
  LineBuffer descriptionLines;
  // While a node is shown: the file offset of its payload, from which its
  // display gives the positions of its fields, and the payload's size.
  FileOffset fieldOrigin = 0;
  std::uint64_t fieldPayloadSize = 0;
  // Of the payload, the bytes the file holds inside the node's containers:
  // a field past them is missing (a box or chunk cut short).
  std::uint64_t fieldPresentSize = ~std::uint64_t{0};
  // Where the bytes of the latest dump stand in FILEInfo.
  DumpLayout dump;
  Colour savedInfoColour = kBlack;
  // What the integrity checks found in the loaded file, in file order, and
  // the FILEInfo line of the first problem line (-1: none shown).
  ProblemList problems;
  int problemsFirstInfoLine = -1;
  // Each presented track's span, as the timeline checks measured it, and
  // the FILEInfo line of the "[Timeline]" heading (-1: none shown).
  std::vector<TrackSpan> trackSpans;
  int timelineFirstInfoLine = -1;
  // Whether a node's display dumps the node's bytes into FILEInfo. A front
  // end that reads the descriptions alone (the comparison of two files,
  // core/diff.h) turns it off: it opens no file per node.
  bool nodeDumps = true;
  // Each format's record tables, attached by its row (core/format.h).
  std::shared_ptr<IsoState> iso;
  std::shared_ptr<AviState> avi;

  // A positioned read of the loaded file into the scratch buffer; the view
  // holds exactly the bytes delivered (empty on failure).
  // Small reads come from a block read ahead (base/file_access.h).
  ByteView Read(std::uint32_t count, FileOffset offset) {
    if (count <= ReadAheadBlock::kLargestRead && count <= scratch.capacity())
      return readAhead.Read(file.handle, count, offset);
    return ReadView(file.handle, scratch, count, offset);
  }
  ReadAheadBlock readAhead;  // cleared when a file is opened
  // Follows a walk's chain of boxes ahead of it; stopped before the walk
  // returns. Off, every read is the walk's own (the bytes are the same).
  ChainPrefetcher prefetch;
  bool prefetchTopLevel = true;
};

// How an open went: whether the file could be opened for reading, and if
// not, the system's reason. A file opened in no known format is opened.
struct OpenOutcome {
  bool opened = false;
  std::string reason;
};

// The open-file flow: every way of opening a file ends here.
OpenOutcome LoadFile(Document& doc);
// Sets the name the next LoadFile opens, then loads it.
OpenOutcome OpenFile(Document& doc, const std::string& name);
void ResetView(Document& doc);
void FreeParseTables(Document& doc);
void ClearParseTables(Document& doc);
const std::string& LoadedFileName(const Document& doc);

// The tracks (ISO) or streams (AVI) of the loaded file, in file order.
std::vector<TrackInfo> ListTracks(const Document& doc);
// The video codec of track k (the order of ListTracks) and its decoder
// configuration; kNone for a track whose frame headers are not read.
CodecSetup TrackCodecSetup(const Document& doc, std::size_t k);
// Where line i of node n's display (lines) points in the file, when its
// value is a file position (the format row's linkTarget); nothing else.
std::optional<FileOffset> LinkTargetOfLine(const Document& doc, int n, const LineBuffer& lines,
                                           std::size_t i);

// The tree's change and click events.
void ShowSelectedNode(Document& doc);

// Node registry. A node is added with its whole span: where its header
// starts, the bytes it covers (header included) and its header's size.
void AddBoxNode(Document& doc, const FileSpan& box, std::uint32_t type, std::int32_t tableIndex,
                int parent);
// A chunk (an 8-byte header) labelled by its id; a RIFF or LIST node (a
// 12-byte header: the form or list type too) labelled by its type. The span
// covers the header and the payload its size field counts.
void AddChunkNode(Document& doc, const FileSpan& chunk, std::uint32_t type,
                  std::int32_t tableIndex, int parent);
void AddListNode(Document& doc, const FileSpan& list, std::uint32_t type, std::uint32_t listType,
                 std::int32_t tableIndex, int parent);
// Entry of the node with absolute index n (1 to NodeCount); a zeroed entry
// for any other index.
IsoNodeEntry LookupBoxNode(const Document& doc, int n);
AviNodeEntry LookupChunkNode(const Document& doc, int n);
void ClearIsoRegistry(Document& doc);
void ClearAviRegistry(Document& doc);

// Line output.
void AppendDescriptionLine(Document& doc, std::string_view line);
template <typename... Parts>
void AppendDescriptionParts(Document& doc, const Parts&... parts) {
  doc.descriptionLines.appendParts(parts...);
}
// The bytes [pos, pos + width) of the payload of the node being shown, as
// far as the node holds them: a field past its end (a box or chunk cut
// short) has none.
inline ByteRange PayloadRange(const Document& doc, std::uint64_t pos, std::uint64_t width) {
  const std::uint64_t size = std::min(doc.fieldPayloadSize, doc.fieldPresentSize);
  if (pos >= size) return {};
  return {AddOffset(doc.fieldOrigin, pos), std::min(width, size - pos)};
}

// What a field shows when its bytes are not all in the file: the decoders
// read zeros there, which are no value of the file.
inline constexpr std::string_view kMissingValue = "(missing)";
// A line that shows no bytes of the file: a heading, a rule, or a value
// computed from several fields.
template <typename... Parts>
void AppendUnrangedLine(Document& doc, const Parts&... parts) {
  std::string line;
  (line.append(std::string_view(parts)), ...);
  doc.descriptionLines.append(line);
}
// A field: a line that shows the value decoded from the bytes `range` of the file.
template <typename... Parts>
void AppendField(Document& doc, const ByteRange& range, const Parts&... parts) {
  doc.descriptionLines.appendRanged(range, parts...);
}
// A field at `pos`, `width` bytes, from the payload of the node being shown
// (Document::fieldOrigin).
// A field whose bytes the node does not wholly hold shows its label and
// "(missing)" instead of a value.
template <typename Label, typename... Rest>
void AppendPayloadField(Document& doc, std::uint64_t pos, std::uint64_t width,
                        const Label& label, const Rest&... rest) {
  const bool present = width == 0 || (pos < doc.fieldPresentSize &&
                                      width <= doc.fieldPresentSize - pos);
  if (!present) {
    doc.descriptionLines.appendParts(label, sizeof...(Rest) ? "" : " ", kMissingValue);
    return;
  }
  doc.descriptionLines.appendRanged(PayloadRange(doc, pos, width), label, rest...);
}
// Fields laid out one after the other in the payload of the node being
// shown, from a payload position on.
class FieldCursor {
 public:
  explicit FieldCursor(Document& doc, std::uint64_t pos = 0) : doc_(doc), pos_(pos) {}
  // The next field, `width` bytes.
  template <typename... Parts>
  FieldCursor& Field(std::uint64_t width, const Parts&... parts) {
    AppendPayloadField(doc_, pos_, width, parts...);
    pos_ += width;
    return *this;
  }
  // Another line about the field just shown (its bytes again).
  template <typename... Parts>
  FieldCursor& Again(std::uint64_t width, const Parts&... parts) {
    AppendPayloadField(doc_, pos_ - width, width, parts...);
    return *this;
  }
  FieldCursor& Skip(std::uint64_t n) {
    pos_ += n;
    return *this;
  }
  std::uint64_t pos() const { return pos_; }

 private:
  Document& doc_;
  std::uint64_t pos_;
};

void ShowDescription(Document& doc);
void AppendInfoLine(Document& doc, std::string_view line);
void RestoreInfoColour(Document& doc);
void HighlightNextInfoLine(Document& doc, Colour colour);

}  // namespace tav
