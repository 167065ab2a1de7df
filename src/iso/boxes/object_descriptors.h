// Object descriptor boxes: the initial object descriptor (iods) and the
// track lists of mpod track references.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "core/registry.h"
#include "iso/boxes/esds.h"
#include "iso/walk/walk.h"

namespace tav {

class Document;

// kDone decoded, kStopped not an initial object descriptor, kReadFailed the payload read failed.
ParseStatus ParseIods(Document& doc, const FileSpan& box);
ParseStatus ParseMpod(Document& doc, const FileSpan& box);

void ShowIods(Document& doc, const IsoNodeEntry& node);
void ShowMpod(Document& doc, const IsoNodeEntry& node);

}  // namespace tav
