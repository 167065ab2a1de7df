// User data (udta) and the seven 3GPP string items.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/registry.h"
#include "iso/walk/walk.h"

namespace tav {

class Document;

// The user-data rule of every walk: the udta node carries the user-data
// table's count, the row holds its reference, WalkUdta files the items into
// that row, and the count is advanced afterwards.
void UserDataChild(Document& doc, const BoxHeader& child, int parent);

// A string item: its node carries its user-data box's row.
void UdtaItemChild(Document& doc, const BoxHeader& child, int parent);
// Walks the children of a udta box into the row at the user-data table's count.
ParseStatus WalkUdta(Document& doc, const FileSpan& box);
// kDone decoded, kStopped no string (flags 1), kReadFailed the payload read failed.
ParseStatus ParseUdtaItem(Document& doc, const FileSpan& box, UdtaItem& item);
void ShowUdtaItem(Document& doc, const IsoNodeEntry& node);

// The slot of an item type (UdtaItem::slot); -1 for other types.
int UdtaSlot(std::uint32_t type);

// A string item's text as UTF-8: UTF-16 after a byte-order mark; otherwise
// the bytes as they are when they are UTF-8, else decoded with the width of
// the first character (three- or two-byte sequences, or Latin-1 bytes). The
// text ends at its first zero character; what cannot be shown becomes U+FFFD.
std::string DecodeItemText(std::span<const std::uint8_t> bytes);

}  // namespace tav
