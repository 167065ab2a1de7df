// File access, the open-file flow and the node registry.
#include <gtest/gtest.h>

#include "core/document.h"
#include "base/file_access.h"
#include "support/builders.h"
#include "support/inspect.h"

namespace tav {
namespace {

using test::Bytes;

TEST(ReadAt, HighOffsetsNameTheirOwnBytes) {
  const std::uint64_t size = 0x80000010ull;
  test::SparseFile file(size, {{0, Bytes{1, 2, 3, 4}}, {0x80000000ull, Bytes{9, 8, 7, 6}}});
  FileHandle h = OpenFileHandle(file.path());
  ASSERT_TRUE(h.valid());
  EXPECT_EQ(QueryFileSize(h), 0x80000010u);
  ScratchBuffer scratch(64);
  ByteView v = ReadView(h, scratch, 4, 0x80000000u);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v.u32be(0), 0x09080706u);
}

TEST(ReadAt, ShortReadsEndOfFileAndOversizedRequests) {
  test::TempFile file(Bytes{1, 2, 3, 4, 5, 6, 7, 8});
  FileHandle h = OpenFileHandle(file.path());
  ScratchBuffer scratch(16);
  // A read that runs past the end delivers what is there and says how much.
  ByteView v = ReadView(h, scratch, 8, 4);
  EXPECT_EQ(v.size(), 4u);
  EXPECT_EQ(v.u32be(4), 0u);  // never the bytes of an earlier read
  EXPECT_TRUE(ReadAt(h, scratch, 8, 4));
  EXPECT_FALSE(ReadAt(h, scratch, 1, 8));   // at the file size
  EXPECT_FALSE(ReadAt(h, scratch, 17, 0));  // larger than the buffer: refused
  EXPECT_TRUE(ReadAt(h, scratch, 16, 0));
}

TEST(QueryFileSize, TheRealSize) {
  test::SparseFile file(0x140000001ull, {});  // 5 GiB and a byte
  FileHandle h = OpenFileHandle(file.path());
  EXPECT_EQ(QueryFileSize(h), 0x140000001ull);
  ScratchBuffer scratch(16);
  // Offsets no file can have read nothing (pread's offset is signed).
  for (FileOffset at : {0x140000001ull, 0x7FFFFFFFFFFFFFF8ull, 0x8000000000000000ull,
                        0xFFFFFFFFFFFFFFFFull})
    EXPECT_FALSE(ReadAt(h, scratch, 8, at)) << at;
}

TEST(LoadFile, OpenOutcomes) {
  test::TempFile text(Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, "notes.txt");
  test::TempFile empty(Bytes{}, "empty.mp4");
  struct Case {
    std::string path;
    bool opens;
  } cases[] = {
      {text.path(), true},
      {empty.path(), true},
      {text.dir().string() + "/missing.mp4", false},
      {text.dir().string(), false},  // a directory is not a file
      {"", false},
  };
  for (const auto& c : cases) {
    test::Session s;
    s.Open(c.path);
    const auto slash = c.path.rfind('/');
    const std::string bare = slash == std::string::npos ? c.path : c.path.substr(slash + 1);
    EXPECT_EQ(s.ui.caption, "(QOR) Tavrelin 0.6.3 - " + bare);
    EXPECT_EQ(s.ui.status, c.opens ? bare + " Open" : "File Open Fail!!! - " + c.path) << c.path;
    EXPECT_EQ(s.doc.file.formatFlags, 0u);
    ASSERT_EQ(s.ui.tree.size(), 1u);
    EXPECT_EQ(s.ui.tree[0].label, bare);
    EXPECT_TRUE(s.ui.reloadEnabled);
    EXPECT_EQ(s.ui.offsetEdit, "0");
    EXPECT_EQ(s.ui.sizeEdit, "0");
    EXPECT_FALSE(s.doc.file.handle.valid());  // closed again after the load
  }
}

TEST(LoadFile, FailedOpenForgetsThePreviousFile) {
  test::TempFile file(Bytes(64, 0x41), "a.bin");
  test::Session s;
  s.Open(file.path());
  EXPECT_EQ(s.doc.file.fileSize, 64u);
  s.Open(file.path() + ".gone");
  EXPECT_EQ(s.doc.file.fileSize, 0u);
  EXPECT_EQ(s.doc.file.nodeCount, 0);
  EXPECT_TRUE(s.doc.registry.iso.empty());
  EXPECT_TRUE(s.doc.registry.avi.empty());
}

// The walks fill the registry; the tree is read from it afterwards.
void ShowTree(test::Session& s) {
  s.doc.tree.Build(s.doc.registry, "root");
  s.ui.TreeSetNodes(s.doc.tree);
}

TEST(Registry, EntriesFollowAbsoluteIndices) {
  test::Session s;
  const int root = 0;
  AddBoxNode(s.doc, {0, 24, 8}, FourCC("ftyp"), 0, root);
  AddBoxNode(s.doc, {24, 100, 8}, FourCC("moov"), 0, root);
  AddBoxNode(s.doc, {32, 92, 8}, FourCC("mvhd"), 0, s.doc.registry.currentNode);
  AddBoxNode(s.doc, {32, 92, 8}, FourCC("trak"), 0, 2);
  AddBoxNode(s.doc, {124, 40, 16}, FourCC("mdat"), 0, root);  // the 64-bit size form
  ASSERT_EQ(s.doc.file.nodeCount, 5);
  const IsoNodeEntry mdat = LookupBoxNode(s.doc, 5);
  EXPECT_EQ(mdat.type, FourCC("mdat"));
  // The node keeps its whole span: its payload starts after its own header.
  EXPECT_EQ(mdat.span().payloadOffset(), 140u);
  EXPECT_EQ(mdat.span().payloadSize(), 24u);
  EXPECT_EQ(LookupBoxNode(s.doc, 3).span().payloadOffset(), 40u);
  ShowTree(s);
  EXPECT_EQ(s.ui.tree[3].label, "mvhd");
  EXPECT_EQ(s.ui.tree[3].parent, 2);
  EXPECT_EQ(s.ui.tree[5].parent, 0);
  // What a view asks of the tree: children by row, the row of a node, depth.
  const NodeTree& t = s.doc.tree;
  EXPECT_EQ(t.size(), 6);
  EXPECT_EQ(t.childCount(0), 3);
  EXPECT_EQ(t.child(0, 2), 5);
  EXPECT_EQ(t.child(2, 1), 4);
  EXPECT_EQ(t.child(2, 2), -1);
  EXPECT_EQ(t.row(5), 2);
  EXPECT_EQ(t.row(4), 1);
  EXPECT_EQ(t.depth(4), 2);
  EXPECT_EQ(t.label(0), "root");
  EXPECT_EQ(t.parent(0), -1);
  // ISO boxes are not limited to the AVI capacity.
  for (int i = 0; i < 2000; ++i) AddBoxNode(s.doc, {FileOffset(i), 8, 8}, FourCC("free"), 0, root);
  EXPECT_EQ(s.doc.file.nodeCount, 2005);
  EXPECT_EQ(LookupBoxNode(s.doc, 2005).offset, 1999u);
}

TEST(Registry, AviRefusesPastCapacity) {
  test::Session s;
  for (int i = 0; i < 1100; ++i) {
    if (i % 2)
      AddChunkNode(s.doc, {FileOffset(i), 12, 8}, 0, 0, 0);
    else
      AddListNode(s.doc, {FileOffset(i), 12, 12}, FourCC("LIST"), FourCC("hdrl"), 0, 0);
  }
  EXPECT_EQ(s.doc.file.nodeCount, 1024);
  ShowTree(s);
  EXPECT_EQ(s.ui.tree.size(), 1025u);
  EXPECT_EQ(s.ui.tree[1].label, "LIST hdrl");
  EXPECT_EQ(s.ui.tree[2].label, "0X00000000");
  // The size field counts the payload; the span adds the header.
  const AviNodeEntry chunk = LookupChunkNode(s.doc, 1024), list = LookupChunkNode(s.doc, 1023);
  EXPECT_EQ(chunk.offset, 1023u);
  EXPECT_EQ(chunk.size, 4u);
  EXPECT_EQ(chunk.span().payloadOffset(), 1031u);
  EXPECT_EQ(list.span().payloadOffset(), 1034u);
  EXPECT_EQ(list.span().payloadSize(), 0u);
}

TEST(InfoPane, HighlightColoursOnlyTheNextLine) {
  test::Session s;
  HighlightNextInfoLine(s.doc, kRed);
  AppendInfoLine(s.doc, "red");
  AppendInfoLine(s.doc, "plain");
  ASSERT_EQ(s.ui.info.size(), 2u);
  EXPECT_TRUE(s.ui.info[0].red);
  EXPECT_FALSE(s.ui.info[1].red);
}

TEST(Documents, TwoAreIndependent) {
  test::TempFile a(Bytes(10, 1), "a.bin");
  test::TempFile b(Bytes(20, 2), "b.bin");
  test::Session one, two;
  one.Open(a.path());
  two.Open(b.path());
  EXPECT_EQ(one.doc.file.fileSize, 10u);
  EXPECT_EQ(two.doc.file.fileSize, 20u);
  EXPECT_EQ(one.ui.tree[0].label, "a.bin");
}

}  // namespace
}  // namespace tav
