// The formats the program reads, in the order a file is tried: an ISO file
// is recognised by its movie box; only a file that is not ISO is walked as
// RIFF/AVI (whose walk says so when the file is not RIFF either).
#include "core/format.h"

#include "avi/avi.h"
#include "avi/codec_setup.h"
#include "avi/tables.h"
#include "core/document.h"
#include "iso/iso.h"
#include "avi/samples.h"
#include "iso/links.h"
#include "iso/samples/iso_samples.h"
#include "iso/walk/tables.h"

namespace tav {
namespace {

std::uint32_t LoadIso(Document& doc, std::uint64_t fileSize) {
  const std::uint32_t flags = ParseIsoFile(doc, fileSize);
  if (flags != 0) ShowIsoSummary(doc, flags);
  return flags;
}

constexpr FormatRow kFormats[] = {
    {"ISO base media", kFormatIso | kFormatMdatOnly,
     [](Document& doc) { doc.iso = std::make_shared<IsoState>(); },
     [](Document& doc) { FreeIsoTables(*doc.iso); },
     [](Document& doc) { ClearIsoTables(*doc.iso); }, LoadIso, ShowIsoSummary, ShowIsoNode,
     ListIsoTracks, IsoSampleTracks, IsoCodecSetup, IsoChecks, IsoLinkTarget},
    {"RIFF/AVI", kFormatAvi, [](Document& doc) { doc.avi = std::make_shared<AviState>(); },
     [](Document& doc) { FreeAviTables(*doc.avi); },
     [](Document& doc) { ClearAviTables(*doc.avi); }, WalkAviFile, ShowAviSummary, ShowAviNode,
     ListAviTracks, AviSampleTracks, AviCodecSetup, AviChecks,
     [](const Document&, int, const TypedField&) -> std::optional<FileOffset> { return std::nullopt; }},
};

}  // namespace

std::span<const FormatRow> Formats() {
  return kFormats;
}

}  // namespace tav
