/*
 * Holds one loaded file's state and drives its load. LoadFile splits the chosen name, frees and
 * clears every format's tables, resets the view, opens the file, and offers it to each format row
 * in turn until one returns nonzero flags. The matched row's integrity checks then run, the tree
 * is rebuilt from the node registry the walks filled, and node 0 is shown before the handle
 * closes. Later queries for tracks, codec setup, link targets and node display all go through
 * FormatOf.
 */
#include "core/document.h"

#include "core/format.h"
#include "output/format.h"

namespace tav {

// Each format row attaches its record tables to this document; the destructor frees them through
// FreeParseTables.
Document::Document(Toolkit& toolkit, std::uint32_t scratchCapacity)
    : ui(toolkit), scratch(scratchCapacity) {
  for (const FormatRow& f : Formats()) f.attach(*this);
  // The colour FILEInfo returns to after a highlighted line.
  savedInfoColour = kBlack;
  savedInfoColour = ui.InfoInsertionColour();
}

Document::~Document() {
  FreeParseTables(*this);
}

const std::string& LoadedFileName(const Document& doc) {
  return doc.file.fullName;
}

void FreeParseTables(Document& doc) {
  for (const FormatRow& f : Formats()) f.release(doc);
}

// Empties every per-file result: each row's tables, the format flags (so FormatOf finds no row
// until a load sets them), the problem list and its FILEInfo line, the track spans and both node
// registries.
void ClearParseTables(Document& doc) {
  for (const FormatRow& f : Formats()) f.clear(doc);
  doc.file.formatFlags = 0;
  doc.problems.items.clear();
  doc.problemsFirstInfoLine = -1;
  doc.trackSpans.clear();
  ClearIsoRegistry(doc);
  ClearAviRegistry(doc);
}

namespace {

// The format a selection goes to: the first whose bits the flags carry.
const FormatRow* FormatOf(const Document& doc) {
  // Rows are tried in Formats() order, so when the flags match more than one row the earlier row
  // wins. Zero flags, as before any load or after a file no row recognised, give null, and every
  // query below then answers empty.
  for (const FormatRow& f : Formats())
    if (doc.file.formatFlags & f.flags) return &f;
  return nullptr;
}

}  // namespace

// Builds the tree from a registry that has just been cleared, so the pane shows only the root
// node, labelled with the bare name, until the load builds it again. The counts and the offset and
// size edits go back to zero.
void ResetView(Document& doc) {
  doc.ui.SetReloadEnabled(true);
  doc.ui.DescriptionClear();
  doc.ui.InfoClear();
  doc.ui.TreeClear();
  doc.tree.Build(doc.registry, doc.file.bareName);
  doc.ui.TreeSetNodes(doc.tree);
  doc.registry.currentNode = 0;
  doc.file.nodeCount = 0;
  doc.file.fileSize = 0;
  doc.ui.SetOffsetEditText("0");
  doc.ui.SetSizeEditText("0");
}

OpenOutcome LoadFile(Document& doc) {
  const std::string prefix = std::string(kCaptionPrefix) + kVersionText;
  // The name is split at the last '/': "/v/a.mp4" gives filePath "/v/" and bareName "a.mp4". A
  // name with no '/' becomes bareName whole, with an empty path.
  doc.file.fullName = doc.openDialogName;
  const auto slash = doc.file.fullName.rfind('/');
  doc.file.filePath = slash == std::string::npos ? "" : doc.file.fullName.substr(0, slash + 1);
  doc.file.bareName =
      slash == std::string::npos ? doc.file.fullName : doc.file.fullName.substr(slash + 1);
  doc.ui.SetCaption(prefix + " - " + doc.file.bareName);
  // Release before clearing: the release reads the counts that the clearing resets.
  FreeParseTables(doc);
  ClearParseTables(doc);
  ResetView(doc);
  doc.file.handle = OpenFileHandle(doc.file.fullName);
  doc.readAhead.Clear();
  // When the open fails, the tables are already cleared and the view reset, so the window shows an
  // empty tree; the outcome carries the system's reason.
  if (!doc.file.handle.valid()) {
    OpenOutcome failed{false, FileOpenError(doc.file.fullName)};
    doc.ui.SetStatusText("File Open Fail!!! - " + doc.file.fullName);
    doc.ui.FileOpenFailed(failed.reason);
    return failed;
  }
  doc.ui.SetStatusText(doc.file.bareName + " Open");
  doc.file.fileSize = QueryFileSize(doc.file.handle);
  // Each row's load returns the flags it recognised, or zero if the file is not its format. The
  // first nonzero answer stops the loop; if no row answers, the flags stay zero.
  for (const FormatRow& f : Formats()) {
    doc.file.formatFlags = f.load(doc, doc.file.fileSize);
    if (doc.file.formatFlags != 0) break;
  }
  // The checks read the file too: they run while it is open.
  if (const FormatRow* f = FormatOf(doc)) {
    for (const CheckRow& check : f->checks()) check.run(doc, doc.problems);
    SortProblems(doc.problems);
  }
  // The view lets go of the root-only tree before it is built anew.
  doc.ui.TreeClear();
  doc.tree.Build(doc.registry, doc.file.bareName);
  for (const Problem& p : doc.problems.items)
    if (p.severity != Severity::kInfo) doc.tree.Mark(p.node);
  doc.ui.TreeSetNodes(doc.tree);
  doc.ui.TreeExpandAll();
  doc.ui.TreeSelect(0);
  // Node 0 is shown while the handle is still open; the handle is closed right after.
  ShowSelectedNode(doc);
  CloseFileHandle(doc.file.handle);
  doc.ui.FileLoaded();
  return {true, {}};
}

std::vector<TrackInfo> ListTracks(const Document& doc) {
  const FormatRow* f = FormatOf(doc);
  return f ? f->listTracks(doc) : std::vector<TrackInfo>{};
}

std::vector<std::unique_ptr<TrackSamples>> SampleTracks(const Document& doc) {
  const FormatRow* f = FormatOf(doc);
  return f && f->sampleTracks ? f->sampleTracks(doc) : std::vector<std::unique_ptr<TrackSamples>>{};
}

CodecSetup TrackCodecSetup(const Document& doc, std::size_t k) {
  const FormatRow* f = FormatOf(doc);
  return f && f->codecSetup ? f->codecSetup(doc, k) : CodecSetup{};
}

std::optional<FileOffset> LinkTargetOfLine(const Document& doc, int n, const LineBuffer& lines,
                                           std::size_t i) {
  const FormatRow* f = FormatOf(doc);
  // There is no answer without a format row offering linkTarget, for a line index past the buffer,
  // or for n of 0 or less (the root, or no selection).
  if (!f || !f->linkTarget || i >= lines.size() || n <= 0) return std::nullopt;
  return f->linkTarget(doc, n, lines.field(i));
}

OpenOutcome OpenFile(Document& doc, const std::string& name) {
  doc.openDialogName = name;
  return LoadFile(doc);
}

void ShowSelectedNode(Document& doc) {
  doc.ui.SetCursor(CursorShape::Wait);
  doc.dump = {};  // a node's display dumps its bytes again; a summary dumps none
  const int n = doc.ui.TreeSelectedIndex();
  // With an empty tree or no selection nothing is drawn and the description lines keep their old
  // contents; only the cursor changes.
  if (doc.ui.TreeNodeCount() > 0 && n >= 0) {
    const std::string label = doc.ui.TreeNodeText(n);
    doc.descriptionLines.clear();
    if (const FormatRow* f = FormatOf(doc)) {
      f->showNode(doc, n, label);
      // Only the root's display also gets the timeline and problems blocks, after the format row's
      // own lines.
      if (n == 0) {
        AppendTimelineBlock(doc);
        AppendProblemsBlock(doc);
      }
    }
  }
  doc.ui.SetCursor(CursorShape::Default);
}

// ---- Node registry ----

// The walks fill the registry only; the tree is read from it after the walk.
// Entry n is node n + 1, so the node added is the node count after adding.
void AddBoxNode(Document& doc, const FileSpan& box, std::uint32_t type, std::int32_t tableIndex,
                int parent) {
  const std::int32_t n = doc.file.nodeCount;
  doc.registry.iso.push_back(
      {box.offset, box.size, type, tableIndex, parent, static_cast<std::uint8_t>(box.headerSize)});
  // Both counters become the new node's index: the first box added is node 1, stored at entry 0.
  doc.file.nodeCount = n + 1;
  doc.registry.currentNode = n + 1;
}

namespace {

void AddAviEntry(Document& doc, const FileSpan& span, std::uint32_t type, std::uint32_t listType,
                 std::int32_t tableIndex, int parent) {
  // Past kRegistryCapacity an AVI node is not stored; it is only counted in dropped, which
  // ClearAviRegistry resets.
  if (doc.file.nodeCount >= kRegistryCapacity) {
    ++doc.registry.dropped;
    return;
  }
  const std::int32_t n = doc.file.nodeCount;
  // The size field again: the bytes after the 8 of id and size.
  const auto sizeField = static_cast<std::uint32_t>(span.size > 8 ? span.size - 8 : 0);
  doc.registry.avi.push_back({span.offset, sizeField, type, listType, tableIndex, parent,
                              static_cast<std::uint8_t>(span.headerSize)});
  doc.file.nodeCount = n + 1;
  doc.registry.currentNode = n + 1;
}

}  // namespace

void AddChunkNode(Document& doc, const FileSpan& chunk, std::uint32_t type,
                  std::int32_t tableIndex, int parent) {
  AddAviEntry(doc, chunk, type, 0, tableIndex, parent);
}

void AddListNode(Document& doc, const FileSpan& list, std::uint32_t type, std::uint32_t listType,
                 std::int32_t tableIndex, int parent) {
  AddAviEntry(doc, list, type, listType, tableIndex, parent);
}

IsoNodeEntry LookupBoxNode(const Document& doc, int n) {
  // Node n lives at entry n - 1. An n of 0 (the root), a negative n, or one past the end gives a
  // zeroed entry instead of an out-of-range read.
  if (n < 1 || static_cast<std::size_t>(n) > doc.registry.iso.size()) return {};
  return doc.registry.iso[static_cast<std::size_t>(n) - 1];
}

AviNodeEntry LookupChunkNode(const Document& doc, int n) {
  if (n < 1 || static_cast<std::size_t>(n) > doc.registry.avi.size()) return {};
  return doc.registry.avi[static_cast<std::size_t>(n) - 1];
}

void ClearIsoRegistry(Document& doc) {
  doc.registry.iso.clear();
  // shrink_to_fit also hands back the memory a large file's boxes took, not just the entries.
  doc.registry.iso.shrink_to_fit();
}

void ClearAviRegistry(Document& doc) {
  doc.registry.avi.clear();
  doc.registry.dropped = 0;
}

// ---- Line output ----

void AppendDescriptionLine(Document& doc, std::string_view line) {
  doc.descriptionLines.append(line);
}

void ShowDescription(Document& doc) {
  doc.ui.DescriptionSetLines(doc.descriptionLines);
}

void AppendInfoLine(Document& doc, std::string_view line) {
  doc.ui.InfoAppendLine(line);
  // Restoring right after the append makes a colour set by HighlightNextInfoLine last for this one
  // line only.
  RestoreInfoColour(doc);
}

void RestoreInfoColour(Document& doc) {
  if (doc.ui.InfoInsertionColour() != doc.savedInfoColour)
    doc.ui.SetInfoInsertionColour(doc.savedInfoColour);
}

void HighlightNextInfoLine(Document& doc, Colour colour) {
  // Saves the current colour so the next AppendInfoLine can return to it.
  doc.savedInfoColour = doc.ui.InfoInsertionColour();
  doc.ui.SetInfoInsertionColour(colour);
}

}  // namespace tav
