// The displays of the sample description, sample entries, codec
// configuration, descriptor and sample table nodes: each finds its record
// at the node's table index.
#include "core/document.h"
#include "iso/stbl.h"

namespace tav {
namespace {

// Each display below reaches the document's ISO tables through this accessor. The node's
// tableIndex then selects the row that its parser filled during the walk.
const IsoTables& Tables(Document& doc) {
  return Iso(doc).tables;
}

}  // namespace

void ShowStsd(Document& doc, const IsoNodeEntry& node) {
  ShowStsdRecord(doc, Tables(doc).stsdTable.At(node.tableIndex));
}
void ShowMp4v(Document& doc, const IsoNodeEntry& node) {
  // The kind argument is the only difference among the three visual entries: they share one field
  // display, and each reads the fields of its own table.
  ShowVisualEntryFields(doc, VisualEntryKind::kMp4v, Tables(doc).mp4vTable.At(node.tableIndex).fields);
}
void ShowAvc1(Document& doc, const IsoNodeEntry& node) {
  ShowVisualEntryFields(doc, VisualEntryKind::kAvc1, Tables(doc).avc1Table.At(node.tableIndex).fields);
}
void ShowS263(Document& doc, const IsoNodeEntry& node) {
  ShowVisualEntryFields(doc, VisualEntryKind::kS263, Tables(doc).s263Table.At(node.tableIndex).fields);
}
void ShowMp4a(Document& doc, const IsoNodeEntry& node) {
  ShowMp4aFields(doc, Tables(doc).mp4aTable.At(node.tableIndex).fields);
}
void ShowSamr(Document& doc, const IsoNodeEntry& node) {
  ShowSpeechEntryFields(doc, Tables(doc).samrTable.At(node.tableIndex).fields);
}
void ShowSevc(Document& doc, const IsoNodeEntry& node) {
  ShowSpeechEntryFields(doc, Tables(doc).sevcTable.At(node.tableIndex).fields);
}
void ShowMp4s(Document& doc, const IsoNodeEntry& node) {
  ShowMp4sFields(doc, Tables(doc).mp4sTable.At(node.tableIndex).fields);
}
void ShowAvcC(Document& doc, const IsoNodeEntry& node) {
  // avcC has no table of its own. Its node's tableIndex is that of the avc1 entry holding it, and
  // the configuration is read from that entry's row; the d263, damr and devc displays below work
  // the same way.
  ShowAvcCFields(doc, Tables(doc).avc1Table.At(node.tableIndex).avcC);
}
void ShowD263(Document& doc, const IsoNodeEntry& node) {
  ShowD263Fields(doc, Tables(doc).s263Table.At(node.tableIndex).d263);
}
void ShowDamr(Document& doc, const IsoNodeEntry& node) {
  ShowDamrFields(doc, Tables(doc).samrTable.At(node.tableIndex).damr);
}
void ShowDevc(Document& doc, const IsoNodeEntry& node) {
  ShowDevcFields(doc, Tables(doc).sevcTable.At(node.tableIndex).devc);
}
void ShowEsds(Document& doc, const IsoNodeEntry& node) {
  // Both esds parsers store their records in this one table, so a single display serves the esds
  // of visual, system and audio entries.
  ShowEsdsRecord(doc, Tables(doc).esdsTable.At(node.tableIndex));
}
void ShowStsz(Document& doc, const IsoNodeEntry& node) {
  ShowStszRecord(doc, Tables(doc).stszTable.At(node.tableIndex));
}
void ShowStts(Document& doc, const IsoNodeEntry& node) {
  ShowSttsRecord(doc, Tables(doc).sttsTable.At(node.tableIndex));
}
void ShowStsc(Document& doc, const IsoNodeEntry& node) {
  ShowStscRecord(doc, Tables(doc).stscTable.At(node.tableIndex));
}
void ShowStco(Document& doc, const IsoNodeEntry& node) {
  ShowStcoRecord(doc, Tables(doc).stcoTable.At(node.tableIndex));
}
void ShowCo64(Document& doc, const IsoNodeEntry& node) {
  ShowCo64Record(doc, Tables(doc).co64Table.At(node.tableIndex));
}
void ShowStss(Document& doc, const IsoNodeEntry& node) {
  ShowStssRecord(doc, Tables(doc).stssTable.At(node.tableIndex));
}

}  // namespace tav
