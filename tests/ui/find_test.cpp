// The search behind Edit > Find on small panes: one line, a dump's byte
// rule and heading, the walk over two panes forward and back with the wrap
// round the end, and the count of matches with each match's number.
#include "ui/find.h"

#include <gtest/gtest.h>

#include <QTest>

#include "core/hexdump.h"
#include "ui/dump_find.h"

namespace tav {
namespace {

LineBuffer Lines(std::initializer_list<std::string_view> lines) {
  LineBuffer buffer;
  for (auto line : lines) buffer.append(line);
  return buffer;
}

TEST(LineSearch, OneLine) {
  const struct {
    const char* what;
    const char* needle;
    bool matchCase, wholeWord, byteRule;
    const char* line;
    qsizetype from;  // next from here; previous before here
    qsizetype next, previous, countBefore;
  } cases[] = {
      {"plain", "stsz", false, false, false, "stsz stsz", 0, 0, -1, 0},
      {"from the middle", "stsz", false, false, false, "stsz stsz", 1, 5, 0, 1},
      {"case ignored", "STSZ", false, false, false, "a stsz", 0, 2, -1, 0},
      {"case matched", "STSZ", true, false, false, "a stsz", 0, -1, -1, 0},
      {"whole word", "sz", false, true, false, "stsz sz", 0, 5, -1, 0},
      {"whole word at the line's end", "sz", false, true, false, "stsz sz", 7, -1, 5, 1},
      // A byte of a dump: "4F" is "4F " and skips the "4F" of "x4F0".
      {"byte rule", "4F", false, false, true, "x4F0 4F 00", 0, 5, -1, 0},
      {"no byte rule", "4F", false, false, false, "x4F0 4F 00", 0, 1, -1, 0},
      {"byte rule leaves other lengths", "4F 0", false, false, true, "4F 00", 0, 0, -1, 0},
      {"previous before a place", "ab", false, false, false, "ab ab ab", 6, 6, 3, 2},
      {"empty needle", "", false, false, false, "anything", 0, -1, -1, 0},
  };
  for (const auto& c : cases) {
    const LineSearch search({c.needle, c.matchCase, c.wholeWord}, c.byteRule);
    EXPECT_EQ(search.next(c.line, c.from), c.next) << c.what;
    EXPECT_EQ(search.previous(c.line, c.from), c.previous) << c.what;
    EXPECT_EQ(search.count(c.line, c.from), c.countBefore) << c.what;
  }
}

class TwoPanes : public ::testing::Test {
 protected:
  void SetUp() override {
    // "stsz" at (0, 0) and (2, 5) in the first pane, (1, 0) in the second.
    first.setLines(Lines({"stsz 1", "other", "the  stsz", "last"}));
    second.setLines(Lines({"top", "stsz 2"}));
  }
  std::vector<FindPane> Panes() { return {{&first, 0, false}, {&second, 0, false}}; }

  LineView first;
  LineView second;
};

TEST_F(TwoPanes, ForwardAndBackRoundTheEnd) {
  const FindRequest stsz{"stsz"};
  const struct {
    const char* what;
    int pane;
    TextPos from;
    bool forward;
    int foundPane;
    TextPos at;
    bool wrapped;
  } cases[] = {
      {"from the start", 0, {0, 0}, true, 0, {0, 0}, false},
      {"past the first", 0, {0, 1}, true, 0, {2, 5}, false},
      {"into the second pane", 0, {2, 6}, true, 1, {1, 0}, false},
      {"round to the first pane", 1, {1, 1}, true, 0, {0, 0}, true},
      {"back in the pane", 0, {2, 5}, false, 0, {0, 0}, false},
      {"back round into the second pane", 0, {0, 0}, false, 1, {1, 0}, true},
      {"back from the second into the first", 1, {1, 0}, false, 0, {2, 5}, false},
  };
  for (const auto& c : cases) {
    const FindHit hit = FindAcross(Panes(), c.pane, c.from, c.forward, stsz);
    EXPECT_EQ(hit.pane, c.foundPane) << c.what;
    EXPECT_EQ(hit.at, c.at) << c.what;
    EXPECT_EQ(hit.length, 4) << c.what;
    EXPECT_EQ(hit.wrapped, c.wrapped) << c.what;
  }
  // The only match, found again after going round; and none at all.
  const std::vector<FindPane> one{{&second, 0, false}};
  const FindHit again = FindAcross(one, 0, {1, 1}, true, stsz);
  EXPECT_EQ(again.at, (TextPos{1, 0}));
  EXPECT_TRUE(again.wrapped);
  EXPECT_EQ(FindAcross(Panes(), 0, {0, 0}, true, {"mdat"}).pane, -1);
}

TEST_F(TwoPanes, CountsAndNumbersEachMatch) {
  MatchCounter counter;
  counter.start(Panes(), {"stsz"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter.done(); }));
  EXPECT_EQ(counter.total(), 3);
  EXPECT_EQ(counter.ordinal(0, {0, 0}), 1);
  EXPECT_EQ(counter.ordinal(0, {2, 5}), 2);
  EXPECT_EQ(counter.ordinal(1, {1, 0}), 3);
}

TEST(MatchCounter, ManyLinesInSlices) {
  // More lines than one block, so the numbers come from the block counts.
  LineBuffer lines;
  for (int i = 0; i < 20000; ++i) lines.append(i % 7 == 0 ? "stsz entry" : "stco entry");
  LineView view;
  view.setLines(std::move(lines));
  MatchCounter counter;
  counter.start({{&view, 0, false}}, {"stsz"});
  EXPECT_FALSE(counter.done());  // not at once: a slice per turn of the event loop
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter.done(); }));
  EXPECT_EQ(counter.total(), (20000 + 6) / 7);
  EXPECT_EQ(counter.ordinal(0, {19999 / 7 * 7, 0}), (20000 + 6) / 7);
  EXPECT_EQ(counter.ordinal(0, {7 * 1000, 0}), 1001);
}

TEST(PaneForFind, ADumpSkipsItsHeadingAndRule) {
  LineView dump;
  LineBuffer lines;
  AppendDumpLines(lines, std::vector<std::uint8_t>{0x4F, 0x00}, 0);
  dump.setLines(std::move(lines));
  const FindPane pane = PaneForFind(&dump, true);
  EXPECT_EQ(pane.firstLine, 2);
  EXPECT_TRUE(pane.byteRule);
  // "0F" names a column in the heading, but no byte of the dump.
  EXPECT_EQ(FindAcross({pane}, 0, {0, 0}, true, {"0F"}).pane, -1);
  EXPECT_EQ(FindAcross({pane}, 0, {0, 0}, true, {"4F"}).at, (TextPos{2, 10}));
  // The same text as a description: every line, no byte rule.
  const FindPane text = PaneForFind(&dump, false);
  EXPECT_EQ(text.firstLine, 0);
  EXPECT_FALSE(text.byteRule);
}

// A text of hexadecimal pairs is found in a dump as bytes: across rows,
// with or without blanks, "?" for any byte, never in an address.
TEST(DumpFind, HexPairsMatchBytesAcrossRows) {
  // 0x30 bytes from 0x1C44800: 48 00 at the end of the first row and the
  // start of the second; the address "01C44800" holds "4800" as text.
  std::vector<std::uint8_t> bytes(0x30, 0x11);
  bytes[0x0F] = 0x48;
  bytes[0x10] = 0x00;
  bytes[0x11] = 0x00;
  bytes[0x12] = 0x00;
  bytes[0x13] = 0x0D;
  bytes[0x20] = 0x48;
  bytes[0x21] = 0x00;
  LineView dump;
  LineBuffer lines;
  AppendDumpLines(lines, bytes, 0x1C44800);
  dump.setLines(std::move(lines));
  const FindPane pane = PaneForFind(&dump, true);
  // Row 0 (line 2): the byte at column c of the row stands at 10 + 3c.
  const struct {
    const char* needle;
    TextPos at, end;  // at.line -1: not found
    qsizetype count;
  } cases[] = {
      {"4800", {2, 10 + 3 * 15}, {3, 12}, 2},
      {"48 00", {2, 10 + 3 * 15}, {3, 12}, 2},
      {"48 00 00 00 0D", {2, 10 + 3 * 15}, {3, 10 + 3 * 3 + 2}, 1},
      {"48000000 0d", {2, 10 + 3 * 15}, {3, 10 + 3 * 3 + 2}, 1},
      {"48 ? 00 ?? 0D", {2, 10 + 3 * 15}, {3, 10 + 3 * 3 + 2}, 1},
      {"00 00 0D 11", {3, 10 + 3 * 1}, {3, 10 + 3 * 4 + 2}, 1},
      {"C448", {-1, 0}, {0, 0}, 0},   // only in an address
      {"48 00 00 00 0E", {-1, 0}, {0, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.needle);
    const FindHit hit = FindAcross({pane}, 0, {0, 0}, true, {c.needle});
    if (c.at.line < 0) {
      EXPECT_EQ(hit.pane, -1);
    } else {
      EXPECT_EQ(hit.at, c.at);
      EXPECT_EQ(hit.end, c.end);
    }
    MatchCounter counter;
    counter.start({pane}, {c.needle});
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.done(); }));
    EXPECT_EQ(counter.total(), c.count);
  }
  // Back from the end finds the last "48 00", in the third row.
  const FindHit back = FindAcross({pane}, 0, {dump.lineCount(), 0}, false, {"48 00"});
  EXPECT_EQ(back.at, (TextPos{4, 10}));
  // Text that is no byte sequence is still looked for as text.
  EXPECT_EQ(ParseBytePattern("moov"), std::nullopt);
  EXPECT_EQ(ParseBytePattern("480"), std::nullopt);
  EXPECT_EQ(ParseBytePattern("??"), std::nullopt);
}

}  // namespace
}  // namespace tav
