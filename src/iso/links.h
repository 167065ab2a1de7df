// The value lines of ISO boxes that are file positions, which the window
// follows: one row per box type and field.
#pragma once

#include <optional>

#include "base/file_span.h"
#include "output/field.h"

namespace tav {

class Document;

// Where the line's value points, for a field of node n's display that
// names a file position inside the file; nothing for any other line.
std::optional<FileOffset> IsoLinkTarget(const Document& doc, int n, const TypedField& field);

}  // namespace tav
