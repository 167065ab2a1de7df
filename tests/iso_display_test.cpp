// The ISO display dispatch: the root, boxes without a display, the offset
// edit and the dump that ends every box selection.
#include <gtest/gtest.h>

#include "core/document.h"
#include "core/hexdump.h"
#include "support/inspect.h"
#include "support/iso_builders.h"

namespace tav {
namespace {

using test::Box;
using test::Bytes;

TEST(ShowIsoNode, HeaderLinesSeparatorAndDump) {
  const Bytes moov = Box("moov", {test::Mvhd(1000, 0, 1)});
  // A free box that puts the next box at offset 6699 (0x1A2B).
  const Bytes free = Box("free", Bytes(6699 - moov.size() - 8, 0));
  const Bytes skip = Box("skip", Bytes{'a', 'b', 'c', 'd'});
  test::TempFile file(test::Concat({moov, free, skip}));
  test::Session s;
  s.Open(file.path());
  ASSERT_EQ(s.ui.tree[4].label, "skip");

  s.Select(4);
  EXPECT_EQ(s.ui.offsetEdit, "1A2B");
  EXPECT_EQ(s.ui.description, (std::vector<std::string>{
                                  "Start offset : 6,699 (0X00001A2B)", "Box Size : 12 (0X0000000C)",
                                  "Box Type : skip (0X736B6970)", std::string(40, '-'),
                                  "data            : 61 62 63 64"}));
  ASSERT_EQ(s.ui.info.size(), 4u);
  EXPECT_EQ(s.ui.info[0].text, kDumpHeaderLine);
  EXPECT_EQ(s.ui.info[3].text.substr(0, 10), "00001A30: ");

  // The root clears the description; the summary goes to FILEInfo.
  s.Select(0);
  EXPECT_TRUE(s.ui.description.empty());
  EXPECT_EQ(s.ui.offsetEdit, "1A2B");
}

}  // namespace
}  // namespace tav
