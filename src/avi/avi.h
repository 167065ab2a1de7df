// The RIFF/AVI side as the open-file flow and the selection see it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace tav {

class Document;
struct AviState;

std::unique_ptr<AviState> MakeAviState();
void FreeAviTables(AviState& avi);
void ClearAviTables(AviState& avi);

// Walks a RIFF/AVI file, shows its summary and returns 4; 0 when the file
// is not RIFF/AVI.
std::uint32_t WalkAviFile(Document& doc, std::uint32_t fileSize);
void ShowAviSummary(Document& doc);
void ShowAviNode(Document& doc, int n, std::string_view label);

}  // namespace tav
