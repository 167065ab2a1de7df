// The field displays of AVI nodes. Each appends its lines to the
// description buffer after the header lines and the rule, from the AVI
// tables only.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/registry.h"

namespace tav {

class Document;

// A rule of 40 "-".
inline constexpr std::string_view kAviRule = "----------------------------------------";

// "Start offset : " and the header's id and size (and list type) lines; a
// list leaf (a list the walk does not enter) has only its type field.
void ShowChunkHeader(Document& doc, const AviNodeEntry& entry, bool listLeaf);

// Header chunks; `stream` is the node's table index.
void ShowRiff(Document& doc, std::int32_t stream);
void ShowHdrlBanner(Document& doc, std::int32_t stream);
void ShowStrlBanner(Document& doc, std::int32_t stream);
void ShowOdmlBanner(Document& doc, std::int32_t stream);
void ShowInfoBanner(Document& doc, std::int32_t stream);
void ShowMoviBanner(Document& doc, std::int32_t stream);
void ShowStrdBanner(Document& doc, std::int32_t stream);
void ShowAvih(Document& doc, std::int32_t stream);
void ShowStrh(Document& doc, std::int32_t stream);
void ShowStrf(Document& doc, std::int32_t stream);
void ShowStrn(Document& doc, std::int32_t stream);
void ShowDmlh(Document& doc, std::int32_t stream);
void ShowIsft(Document& doc, std::int32_t stream);
void ShowIdit(Document& doc, std::int32_t row);
void ShowIsmp(Document& doc, std::int32_t row);

// Index chunks.
void ShowIdx1(Document& doc, std::int32_t stream);
void ShowIndx(Document& doc, std::int32_t stream);
// A standard index chunk (ix##): its header, then its entries field by field.
void ShowIx(Document& doc, std::int32_t);
// The chunks of the movi list being shown, one line each: from the idx1
// index that counts from it, else from its standard index chunks, else
// from a scan of its chunk headers (the document's, or one made here).
void AppendMoviChunks(Document& doc);

}  // namespace tav
