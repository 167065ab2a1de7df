// What the window asks of the core about a node: its bytes in the file, its
// path of types and indexes, the next node of its type, blockwise reads of
// a span and its bytes as hexadecimal text; and the reason a file cannot be
// opened, which LoadFile hands to the toolkit.
#include "core/node_info.h"

#include <gtest/gtest.h>

#include "base/file_access.h"
#include "core/document.h"
#include "support/builders.h"
#include "support/inspect.h"

namespace tav {
namespace {

using test::Bytes;

std::uint32_t Type(const char* t) {
  return static_cast<std::uint32_t>(t[0]) << 24 | static_cast<std::uint32_t>(t[1]) << 16 |
         static_cast<std::uint32_t>(t[2]) << 8 | static_cast<std::uint32_t>(t[3]);
}

// 0 root; 1 moov; 2 trak; 3 stsz; 4 trak; 5 stsz; 6 free; 7 stsz (a stray
// one at the top); 8 mdat.
NodeTree Tree(NodeRegistry& registry) {
  const std::pair<const char*, int> boxes[] = {{"moov", 0}, {"trak", 1}, {"stsz", 2}, {"trak", 1},
                                               {"stsz", 4}, {"free", 4}, {"stsz", 0}, {"mdat", 0}};
  for (const auto& [type, parent] : boxes) {
    registry.iso.push_back({0, 8, Type(type), 0, parent, 8});
  }
  NodeTree tree;
  tree.Build(registry, "clip.mp4");
  return tree;
}

TEST(NodePath, TypesAndIndexesFindTheNodeAgain) {
  NodeRegistry registry;
  const NodeTree tree = Tree(registry);
  const struct {
    int node;
    const char* text;
  } cases[] = {{0, ""},
               {1, "moov"},
               {2, "moov/trak"},
               {4, "moov/trak[1]"},
               {5, "moov/trak[1]/stsz"},
               {6, "moov/trak[1]/free"},
               {7, "stsz"},
               {8, "mdat"}};
  for (const auto& c : cases) {
    const NodePath path = PathOf(tree, c.node);
    EXPECT_EQ(PathText(path), c.text) << c.node;
    EXPECT_EQ(NodeAtPath(tree, path), c.node) << c.node;
  }
  // Steps that are not there: the deepest node reached.
  EXPECT_EQ(NodeAtPath(tree, {{"moov", 0}, {"trak", 2}, {"stsz", 0}}), 1);
  EXPECT_EQ(NodeAtPath(tree, {{"moov", 0}, {"trak", 1}, {"stco", 0}}), 4);
  EXPECT_EQ(NodeAtPath(tree, {{"ftyp", 0}}), 0);
  EXPECT_EQ(NodeAtPath(NodeTree{}, {{"moov", 0}}), -1);
  EXPECT_TRUE(PathOf(tree, 9).empty());
  EXPECT_TRUE(PathOf(tree, -1).empty());
}

TEST(NextNodeOfType, RoundTheTree) {
  NodeRegistry registry;
  const NodeTree tree = Tree(registry);
  const struct {
    int from;
    bool forward;
    int next;
  } cases[] = {{3, true, 5},  {5, true, 7},  {7, true, 3},  {3, false, 7},
               {7, false, 5}, {2, true, 4},  {4, true, 2},  {8, true, 8},
               {8, false, 8}, {0, true, -1}, {9, true, -1}, {-1, false, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(NextNodeOfType(tree, c.from, c.forward), c.next) << c.from << " " << c.forward;
}

TEST(NodeBytes, HeaderIncludedAndCutAtTheEnd) {
  // ISO: moov holding a free box, then an mdat whose size runs past the end.
  const Bytes iso = test::Concat({test::Box("ftyp", Bytes(8, 0)),
                                  test::Box("moov", {test::Box("free", Bytes(4, 0))}),
                                  test::BoxWithSize("mdat", 0x1000, Bytes(8, 0))});
  test::TempFile isoFile(iso, "cut.mp4");
  test::Session s;
  s.Open(isoFile.path());
  const int moov = s.FindNode("moov");
  const int free = s.FindNode("free");
  const int mdat = s.FindNode("mdat");
  ASSERT_GT(mdat, 0);
  EXPECT_EQ(NodeBytes(s.doc, 0).size, iso.size());
  EXPECT_EQ(NodeBytes(s.doc, moov).offset, 16u);
  EXPECT_EQ(NodeBytes(s.doc, moov).size, 20u);
  EXPECT_EQ(NodeBytes(s.doc, free).offset, 24u);
  EXPECT_EQ(NodeBytes(s.doc, free).size, 12u);
  EXPECT_EQ(NodeBytes(s.doc, mdat).offset, 36u);
  EXPECT_EQ(NodeBytes(s.doc, mdat).size, 16u);  // what the file holds of it
  EXPECT_EQ(NodeBytes(s.doc, s.doc.tree.size()).size, 0u);

  // AVI: a chunk's size field counts its payload; the node has its header too.
  const Bytes avi = test::Riff("AVI ", {test::List("hdrl", {test::Chunk("avih", Bytes(56, 0))})});
  test::TempFile aviFile(avi, "small.avi");
  s.Open(aviFile.path());
  const int list = s.FindNode("LIST hdrl");
  const int avih = s.FindNode("avih");
  ASSERT_GT(avih, 0);
  EXPECT_EQ(NodeBytes(s.doc, list).offset, 12u);
  EXPECT_EQ(NodeBytes(s.doc, list).size, 12u + 8 + 56);
  EXPECT_EQ(NodeBytes(s.doc, avih).offset, 24u);
  EXPECT_EQ(NodeBytes(s.doc, avih).size, 64u);
}

// Go to Offset: the innermost box holding a byte, a header's bytes
// included; nothing past the end.
TEST(InnermostNodeAt, TheDeepestBoxHoldingTheByte) {
  // ftyp 0-15, moov 16-35 holding free 24-35.
  const Bytes iso = test::Concat({test::Box("ftyp", Bytes(8, 0)),
                                  test::Box("moov", {test::Box("free", Bytes(4, 0))})});
  test::TempFile file(iso, "nested.mp4");
  test::Session s;
  s.Open(file.path());
  const struct {
    FileOffset at;
    const char* node;  // "": none
  } cases[] = {{0, "ftyp"}, {15, "ftyp"}, {16, "moov"}, {23, "moov"}, {24, "free"},
               {35, "free"}, {36, ""}, {~FileOffset{0}, ""}};
  for (const auto& c : cases) {
    const int expected = *c.node ? s.FindNode(c.node) : -1;
    EXPECT_EQ(InnermostNodeAt(s.doc, c.at), expected) << c.at;
  }
}

TEST(ParseGoToOffset, HexDecimalAndRelative) {
  const struct {
    const char* text;
    std::optional<FileOffset> at;  // from 0x100
  } cases[] = {
      {"0x1A2B", 0x1A2B},        {"1a2b", 0x1A2B},   {"1000", 1000},
      {"1000h", 0x1000},         {" 0X10 ", 0x10},   {"+16", 0x110},
      {"- 0x10", 0xF0},          {"+0x10", 0x110},   {"-0x101", std::nullopt},
      {"0xFFFFFFFFFFFFFFFF", ~FileOffset{0}},        {"0x10000000000000000", std::nullopt},
      {"18446744073709551616", std::nullopt},        {"12g", std::nullopt},
      {"", std::nullopt},        {"0x", std::nullopt}, {"+", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseGoToOffset(c.text, 0x100), c.at) << c.text;
}

TEST(ReadFileSpan, BlocksInOrderAndItsFailures) {
  Bytes bytes(40);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  test::TempFile file(bytes);
  const struct {
    const char* what;
    FileSpan span;
    std::size_t stopAfter;  // blocks the sink takes before it says stop
    Bytes read;
    std::string error;
  } cases[] = {
      {"whole, in blocks of 16", {4, 33, 0}, 99, Bytes(bytes.begin() + 4, bytes.begin() + 37), ""},
      {"stopped after one block", {0, 40, 0}, 1, Bytes(bytes.begin(), bytes.begin() + 16), ""},
      {"past the end",
       {32, 16, 0},
       99,
       Bytes(bytes.begin() + 32, bytes.end()),
       "the file ends before the node does"},
      {"empty", {8, 0, 0}, 99, {}, ""},
  };
  for (const auto& c : cases) {
    Bytes read;
    std::size_t blocks = 0;
    const std::string error = ReadFileSpan(
        file.path(), c.span,
        [&](std::span<const std::uint8_t> block) {
          EXPECT_LE(block.size(), 16u);
          read.insert(read.end(), block.begin(), block.end());
          return ++blocks < c.stopAfter;
        },
        16);
    EXPECT_EQ(read, c.read) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
  EXPECT_EQ(ReadFileSpan(file.path() + ".gone", {0, 4, 0}, [](auto) { return true; }),
            "No such file or directory");
}

TEST(AppendHexBytes, SixteenToALineAcrossBlocks) {
  Bytes bytes(20);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0xF0 + i);
  std::string hex;
  AppendHexBytes(hex, std::span(bytes).first(10), 0);
  AppendHexBytes(hex, std::span(bytes).subspan(10), 10);
  EXPECT_EQ(hex,
            "F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF\n"
            "00 01 02 03");
}

// A toolkit that remembers how each load ended.
struct EndsRecorded : HeadlessToolkit {
  void FileLoaded() override { ends.push_back("loaded"); }
  void FileOpenFailed(std::string_view reason) override { ends.push_back(std::string(reason)); }
  std::vector<std::string> ends;
};

TEST(FileOpenError, TheSystemsReasonReachesTheToolkit) {
  test::TempFile file(Bytes(8, 0), "a.bin");
  const std::string folder = file.dir().string();
  EXPECT_EQ(FileOpenError(file.path()), "");
  EXPECT_EQ(FileOpenError(folder), "Is a directory");
  EXPECT_EQ(FileOpenError(folder + "/gone"), "No such file or directory");
  EXPECT_EQ(FileOpenError("/dev/null"), "Not a regular file");

  EndsRecorded ui;
  Document doc(ui);
  for (const std::string& name : {file.path(), folder, folder + "/gone"}) OpenFile(doc, name);
  EXPECT_EQ(ui.ends,
            (std::vector<std::string>{"loaded", "Is a directory", "No such file or directory"}));
}

}  // namespace
}  // namespace tav
