// The value lines the window follows: which fields of which boxes are file
// positions, and where they point (a size counted back from the end of
// mfro; nothing past the end of the file or for another field).
#include "iso/links.h"

#include <gtest/gtest.h>

#include "core/document.h"
#include "support/builders.h"
#include "support/inspect.h"

namespace tav {
namespace {

using test::Bytes;

TypedField Field(const char* name, std::uint64_t v) {
  TypedField f;
  f.name = name;
  f.value = FieldValue::Unsigned(v);
  return f;
}

TEST(IsoLinkTarget, FilePositionsByBoxAndField) {
  // ftyp 0-15; moof 16-51 (traf 24-51, tfhd 32-51); mfra 52-75 (mfro 60-75).
  const Bytes file = test::Concat(
      {test::Box("ftyp", Bytes(8, 0)),
       test::Box("moof", {test::Box("traf", {test::Box("tfhd", Bytes(12, 0))})}),
       test::Box("mfra", {test::Box("mfro", Bytes(8, 0))})});
  test::TempFile temp(file, "links.mp4");
  test::Session s;
  s.Open(temp.path());
  const int tfhd = s.FindNode("tfhd");
  const int mfro = s.FindNode("mfro");
  const int ftyp = s.FindNode("ftyp");
  ASSERT_GT(tfhd, 0);
  ASSERT_GT(mfro, 0);
  const struct {
    int node;
    const char* field;
    std::uint64_t value;
    std::optional<FileOffset> target;
  } cases[] = {
      {tfhd, "baseDataOffset", 16, 16},
      {tfhd, "baseDataOffset", 76, std::nullopt},  // the end of the file
      {tfhd, "defaultSampleSize", 16, std::nullopt},
      {mfro, "size", 24, 52},                       // mfra's size, back from mfro's end
      {mfro, "size", 77, std::nullopt},             // before the start of the file
      {ftyp, "chunk", 16, std::nullopt},            // a field of another box
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsoLinkTarget(s.doc, c.node, Field(c.field, c.value)), c.target)
        << c.field << " " << c.value;
  // A value without a number is no link.
  TypedField text = Field("baseDataOffset", 16);
  text.value = FieldValue::Text("16");
  EXPECT_EQ(IsoLinkTarget(s.doc, tfhd, text), std::nullopt);
}

}  // namespace
}  // namespace tav
