// The document: everything that belongs to one loaded file, passed
// explicitly to the walks and displays, so that two files can be open in
// one process. Also the open-file flow and the selection handling.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/file_access.h"
#include "core/node_tree.h"
#include "core/problems.h"
#include "core/registry.h"
#include "core/toolkit.h"
#include "core/track_info.h"
#include "output/line_buffer.h"

namespace tav {

struct IsoState;  // iso/tables.h
struct AviState;  // avi/tables.h

inline constexpr const char* kVersionText = "0.6.3";
inline constexpr const char* kCaptionPrefix = "(QOR) Tavrelin ";

// FormatFlags bit values.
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
  Colour savedInfoColour = kBlack;
  // What the integrity checks found in the loaded file, in file order, and
  // the FILEInfo line of the first problem line (-1: none shown).
  ProblemList problems;
  int problemsFirstInfoLine = -1;
  // Each format's record tables, attached by its row (core/format.h).
  std::shared_ptr<IsoState> iso;
  std::shared_ptr<AviState> avi;

  // A positioned read of the loaded file into the scratch buffer; the view
  // holds exactly the bytes delivered (empty on failure).
  ByteView Read(std::uint32_t count, FileOffset offset) {
    return ReadView(file.handle, scratch, count, offset);
  }
};

// The open-file flow: every way of opening a file ends here.
void LoadFile(Document& doc);
// Sets the name the next LoadFile opens, then loads it.
void OpenFile(Document& doc, const std::string& name);
void ResetView(Document& doc);
void FreeParseTables(Document& doc);
void ClearParseTables(Document& doc);
const std::string& LoadedFileName(const Document& doc);

// The tracks (ISO) or streams (AVI) of the loaded file, in file order.
std::vector<TrackInfo> ListTracks(const Document& doc);

// The tree's change and click events.
void ShowSelectedNode(Document& doc);

// Node registry.
void AddBoxNode(Document& doc, FileOffset offset, std::uint64_t size, std::uint32_t type,
                std::int32_t tableIndex, int parent);
void AddChunkNode(Document& doc, FileOffset offset, std::uint32_t size, std::uint32_t type,
                  std::uint32_t listType, std::int32_t tableIndex, int parent);
void AddListNode(Document& doc, FileOffset offset, std::uint32_t size, std::uint32_t type,
                 std::uint32_t listType, std::int32_t tableIndex, int parent);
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
void ShowDescription(Document& doc);
void AppendInfoLine(Document& doc, std::string_view line);
void RestoreInfoColour(Document& doc);
void HighlightNextInfoLine(Document& doc, Colour colour);

}  // namespace tav
