#include "core/document.h"

#include "avi/avi.h"
#include "avi/tables.h"
#include "iso/iso.h"
#include "iso/tables.h"
#include "output/format.h"

namespace tav {

Document::Document(Toolkit& toolkit, std::uint32_t scratchCapacity)
    : ui(toolkit), scratch(scratchCapacity), iso(MakeIsoState()), avi(MakeAviState()) {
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
  FreeIsoTables(*doc.iso);
  FreeAviTables(*doc.avi);
}

void ClearParseTables(Document& doc) {
  ClearIsoTables(*doc.iso);
  doc.file.formatFlags = 0;
  ClearIsoRegistry(doc);
  ClearAviTables(*doc.avi);
  ClearAviRegistry(doc);
}

void ResetView(Document& doc) {
  doc.ui.SetReloadEnabled(true);
  doc.ui.DescriptionClear();
  doc.ui.InfoClear();
  doc.ui.TreeClear();
  doc.registry.currentNode = doc.ui.TreeAddRoot(doc.file.bareName);
  doc.file.nodeCount = 0;
  doc.file.fileSize = 0;
  doc.ui.SetOffsetEditText("0");
  doc.ui.SetSizeEditText("0");
}

void LoadFile(Document& doc) {
  const std::string prefix = std::string(kCaptionPrefix) + kVersionText;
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
  if (!doc.file.handle.valid()) {
    doc.ui.SetStatusText("File Open Fail!!! - " + doc.file.fullName);
    return;
  }
  doc.ui.SetStatusText(doc.file.bareName + " Open");
  doc.file.fileSize = QueryFileSize(doc.file.handle);
  doc.file.formatFlags = ParseIsoFile(doc, doc.file.fileSize);
  if (doc.file.formatFlags != 0) {
    ShowIsoSummary(doc, doc.file.formatFlags);
  } else {
    doc.file.formatFlags = WalkAviFile(doc, doc.file.fileSize);
  }
  doc.ui.TreeExpandAll();
  doc.ui.TreeSelect(0);
  ShowSelectedNode(doc);
  CloseFileHandle(doc.file.handle);
}

void OpenFile(Document& doc, const std::string& name) {
  doc.openDialogName = name;
  LoadFile(doc);
}

void ShowSelectedNode(Document& doc) {
  doc.ui.SetCursor(CursorShape::Wait);
  const int n = doc.ui.TreeSelectedIndex();
  if (doc.ui.TreeNodeCount() > 0 && n >= 0) {
    const std::string label = doc.ui.TreeNodeText(n);
    doc.descriptionLines.clear();
    if (doc.file.formatFlags & kFormatIso) {
      ShowIsoNode(doc, n, label);
    } else if (doc.file.formatFlags & kFormatAvi) {
      ShowAviNode(doc, n, label);
    }
  }
  doc.ui.SetCursor(CursorShape::Default);
}

// ---- Node registry ----

void AddBoxNode(Document& doc, FileOffset offset, std::uint64_t size, std::uint32_t type,
                std::int32_t tableIndex, int parent) {
  const std::int32_t n = doc.file.nodeCount;
  doc.registry.iso.push_back({n, offset, size, type, tableIndex});
  doc.file.nodeCount = n + 1;
  doc.registry.currentNode = doc.ui.TreeAddChild(parent, FormatFourCC(type));
}

namespace {

bool AddAviEntry(Document& doc, const AviNodeEntry& entry) {
  if (doc.file.nodeCount >= kRegistryCapacity) return false;
  doc.registry.avi.push_back(entry);
  doc.registry.avi.back().nodeNumber = doc.file.nodeCount;
  ++doc.file.nodeCount;
  return true;
}

}  // namespace

void AddChunkNode(Document& doc, FileOffset offset, std::uint32_t size, std::uint32_t type,
                  std::uint32_t listType, std::int32_t tableIndex, int parent) {
  if (!AddAviEntry(doc, {0, offset, size, type, listType, tableIndex})) return;
  doc.registry.currentNode = doc.ui.TreeAddChild(parent, FormatFourCC(type));
}

void AddListNode(Document& doc, FileOffset offset, std::uint32_t size, std::uint32_t type,
                 std::uint32_t listType, std::int32_t tableIndex, int parent) {
  if (!AddAviEntry(doc, {0, offset, size, type, listType, tableIndex})) return;
  doc.registry.currentNode =
      doc.ui.TreeAddChild(parent, FormatFourCC(type) + " " + FormatFourCC(listType));
}

IsoNodeEntry LookupBoxNode(const Document& doc, int n) {
  if (n < 1 || static_cast<std::size_t>(n) > doc.registry.iso.size()) return {};
  return doc.registry.iso[static_cast<std::size_t>(n) - 1];
}

AviNodeEntry LookupChunkNode(const Document& doc, int n) {
  if (n < 1 || static_cast<std::size_t>(n) > doc.registry.avi.size()) return {};
  return doc.registry.avi[static_cast<std::size_t>(n) - 1];
}

void ClearIsoRegistry(Document& doc) {
  doc.registry.iso.clear();
  doc.registry.iso.shrink_to_fit();
}

void ClearAviRegistry(Document& doc) {
  doc.registry.avi.clear();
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
  RestoreInfoColour(doc);
}

void RestoreInfoColour(Document& doc) {
  if (doc.ui.InfoInsertionColour() != doc.savedInfoColour)
    doc.ui.SetInfoInsertionColour(doc.savedInfoColour);
}

void HighlightNextInfoLine(Document& doc, Colour colour) {
  doc.savedInfoColour = doc.ui.InfoInsertionColour();
  doc.ui.SetInfoInsertionColour(colour);
}

}  // namespace tav
