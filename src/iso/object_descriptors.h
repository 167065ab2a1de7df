// Object descriptor boxes: the initial object descriptor (iods) and the
// track lists of mpod track references.
#pragma once

#include <cstdint>

#include "core/bytes.h"
#include "core/registry.h"
#include "iso/esds.h"
#include "iso/walk.h"

namespace tav {

class Document;

// Status 1 decoded, 0 not an initial object descriptor, -1 the payload read failed.
int ParseIods(Document& doc, const FileSpan& box);
int ParseMpod(Document& doc, const FileSpan& box);

void ShowIods(Document& doc, const IsoNodeEntry& node);
void ShowMpod(Document& doc, const IsoNodeEntry& node);

}  // namespace tav
