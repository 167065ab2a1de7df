// The checks of the box structure: boxes past their container or the
// file, sizes that are no size, a file without a movie box, and the boxes
// of a fixed layout cut short.
#include <algorithm>
#include <string>

#include "core/document.h"
#include "iso/iso.h"
#include "iso/walk/boxes.h"
#include "iso/report/check_support.h"

namespace tav::iso_checks {

// Boxes running past their container or the end of the file, and the bytes
// at the end of a container that are too few to be a box.
void CheckBoxExtents(Document& doc, ProblemList& out) {
  const Entries& reg = doc.registry.iso;
  const std::uint64_t fileSize = doc.file.fileSize;
  for (std::size_t i = 0; i < reg.size(); ++i) {
    const IsoNodeEntry& e = reg[i];
    const IsoNodeEntry* p = ParentOf(reg, e);
    const FileOffset parentEnd = p ? AddOffset(p->offset, p->size) : fileSize;
    const FileOffset end = AddOffset(e.offset, e.size);
    const FileOffset room = std::min<FileOffset>(parentEnd, fileSize);
    const std::uint64_t left = e.offset < room ? room - e.offset : 0;
    // (A box of size 0 at the top runs to the end of the file: fewer bytes
    // than a header there are no box either.)
    if (left < kBoxHeaderSize && (end > room || e.size < kBoxHeaderSize)) {
      // Too few bytes for a header: what was read as a box is no box.
      const std::string where = p ? "of " + Name(p->type) : "of the file";
      out.Error(NodeOf(i), e.offset,
                "the last " + N(left) + (left == 1 ? " byte " : " bytes ") + where +
                    (left == 1 ? " is" : " are") + " no box (a box header needs 8 bytes)");
      continue;
    }
    if (p && end > parentEnd && parentEnd <= fileSize) {
      out.Error(NodeOf(i), e.offset,
                Name(e.type) + " runs past the end of its " + Name(p->type) + ": " + N(left) +
                    " of " + N(e.size) + " bytes inside it");
    } else if (end > fileSize) {
      out.Error(NodeOf(i), e.offset,
                Name(e.type) + " runs past the end of the file: " + N(left) + " of " +
                    N(e.size) + " bytes present");
    }
  }
}

// A header whose size is no size ended a walk: the bytes after it were not read.
void CheckWalkStops(Document& doc, ProblemList& out) {
  const Entries& reg = doc.registry.iso;
  for (const WalkStop& s : doc.iso->walkStops) {
    const IsoNodeEntry* p =
        s.parent > 0 && static_cast<std::size_t>(s.parent) <= reg.size()
            ? &reg[static_cast<std::size_t>(s.parent) - 1]
            : nullptr;
    // Size 0 at the top of the file: the last box runs to the end of the file.
    if (!p && s.size == 0 && !s.large) continue;
    // QuickTime ends some lists (udta) with a 32-bit zero.
    if (p && s.size == 0 && !s.large && s.left < kBoxHeaderSize) continue;
    const std::string in = p ? " in " + Name(p->type) : "";
    const std::string rest = "the " + N(s.left) + " bytes from there to the end of " +
                             (p ? Name(p->type) : std::string("the file")) + " are not read";
    std::string what;
    if (s.large) {
      what = "a box" + in + " has a 64-bit size of " + N(s.size) +
             ", below the 16 bytes of its own header: ";
    } else if (s.size == 0) {
      what = "a box" + in + " has size 0, which only the last box of the file may have: ";
    } else {
      what = "a box" + in + " has size " + N(s.size) +
             ", too small for a box header (8 bytes): ";
    }
    out.Error(s.parent, s.offset, what + rest);
  }
}

// A box of a fixed layout with fewer bytes than its fields (and entries)
// need. The version and count come from the box's record.
void CheckFixedFields(Document& doc, ProblemList& out) {
  const Entries& reg = doc.registry.iso;
  const BoxTable& boxes = *doc.iso->boxes;
  for (std::size_t i = 0; i < reg.size(); ++i) {
    const IsoNodeEntry& e = reg[i];
    const IsoNodeEntry* p = ParentOf(reg, e);
    const BoxRow* row = boxes.Find(p ? p->type : kFileLevel, e.type);
    if (!row || row->layout.size0 == 0) continue;  // most boxes: no fixed layout
    const FixedLayout* layout = &row->layout;
    const std::uint64_t present = BytesPresent(doc, e);
    const bool versioned = layout->size1 != 0;
    // The layouts' sizes count an 8-byte header: the 64-bit size form needs 8 more.
    const std::uint32_t headerSize = e.headerSize;
    const std::uint64_t longer = headerSize > kBoxHeaderSize ? headerSize - kBoxHeaderSize : 0;
    // Enough for any version, and no entries to count: nothing to read.
    if (layout->entrySize == 0 && present >= std::max(layout->size0, layout->size1) + longer)
      continue;
    // A versioned or counted layout has its record's reader (a build check
    // of the box table).
    const LayoutFields fields = layout->fields ? layout->fields(doc, e) : LayoutFields{};
    std::uint64_t needed = fields.version == 1 && versioned ? layout->size1 : layout->size0;
    needed += longer;
    bool entries = false;
    if (layout->entrySize != 0 && present >= needed) {
      needed += fields.count * layout->entrySize;
      entries = fields.count > 0;
    }
    if (present >= needed) continue;
    out.Error(NodeOf(i), e.offset,
              Name(e.type) + " is cut short: " + N(present) + " of " + N(needed) +
                  " bytes present, the " + (entries ? "entries" : "fields") +
                  " after them are missing");
  }
}

// The containers whose boxes the walk reads only where a row places them: a
// movie box inside a movie box, a track fragment at the top of the file.
// One found elsewhere is a leaf, its boxes not read.
bool IsWalkedContainer(std::uint32_t type) {
  switch (type) {
    case F("moov"):
    case F("trak"):
    case F("mdia"):
    case F("minf"):
    case F("stbl"):
    case F("edts"):
    case F("mvex"):
    case F("moof"):
    case F("traf"):
    case F("mfra"):
      return true;
    default:
      return false;
  }
}

// A container where no row places it: the walk kept it as a leaf and read
// nothing inside it (a movie box nested in itself, however deep, stops
// there). The first one, and how many more.
void CheckMisplacedBoxes(Document& doc, ProblemList& out) {
  const Entries& reg = doc.registry.iso;
  const BoxTable& boxes = *doc.iso->boxes;
  std::size_t first = reg.size();
  std::uint64_t more = 0;
  for (std::size_t i = 0; i < reg.size(); ++i) {
    const IsoNodeEntry& e = reg[i];
    if (!IsWalkedContainer(e.type)) continue;
    const IsoNodeEntry* p = ParentOf(reg, e);
    if (boxes.Find(p ? p->type : kFileLevel, e.type)) continue;
    if (first == reg.size())
      first = i;
    else
      ++more;
  }
  if (first == reg.size()) return;
  const IsoNodeEntry& e = reg[first];
  const IsoNodeEntry* p = ParentOf(reg, e);
  const std::string where = p ? "inside " + Name(p->type) : "at the top of the file";
  out.Error(
      NodeOf(first), e.offset,
      Name(e.type) + " " + where + " at 0x" + FormatHexPlain(e.offset) +
          ": not walked, its boxes are not read" +
          (more > 0 ? "; " + N(more) + " more boxes where they cannot be are not walked either"
                    : ""));
}

// A file of boxes without a movie box (a recorder that stopped before
// writing it, or wrote it inside the media data): nothing of its tracks can
// be read. Said at the end of the file, where a recorder writes it last.
// A segment (fragments, segment indexes or a segment type at the top, no
// movie box) has none by its nature: its movie box is in the
// initialization segment, a file of its own.
void CheckMovieBox(Document& doc, ProblemList& out) {
  if (doc.file.formatFlags & kFormatIso) return;
  if (doc.iso->segment) return;
  out.Error(-1, doc.file.fileSize,
            "the file has no movie box (moov) at its top level: its tracks and samples cannot be "
            "read");
}

}  // namespace tav::iso_checks
