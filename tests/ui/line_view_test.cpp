// The panes: selection, copy and select all on the whole text, coloured
// lines, and the caret and selection positions that find relies on.
#include "ui/line_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

namespace tav {
namespace {

LineBuffer Lines(std::initializer_list<std::string_view> lines) {
  LineBuffer buffer;
  for (auto line : lines) buffer.append(line);
  return buffer;
}

TEST(LineView, SelectAllCopiesPlainText) {
  LineView view;
  view.setLines(Lines({"Box Size : 0X00000010", "[수정 사항]", ""}));
  view.selectAll();
  EXPECT_EQ(view.selectionStart(), 0);
  EXPECT_EQ(view.selectionLength(), view.text().size());
  view.copy();
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  EXPECT_EQ(copied->text(), QString("Box Size : 0X00000010\n[수정 사항]\n"));
  EXPECT_FALSE(copied->hasHtml());
}

TEST(LineView, DragSelectsAcrossLines) {
  LineView view;
  view.resize(400, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.setLines(Lines({"first line", "second line", "third line"}));
  QWidget* port = view.viewport();
  const int lineHeight = view.lineHeight();
  // From the left edge of line 1 to far right of line 2: all of line 1 and
  // line 2 with the break between them.
  QTest::mousePress(port, Qt::LeftButton, {}, QPoint(0, lineHeight / 2));
  QTest::mouseMove(port, QPoint(390, lineHeight + lineHeight / 2));
  QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(390, lineHeight + lineHeight / 2));
  EXPECT_EQ(view.selectedText(), "first line\nsecond line");
  EXPECT_EQ(view.selectionStart(), 0);
}

TEST(LineView, SelectionPositionsCountLineBreaks) {
  LineView view;
  view.setLines(Lines({"0123", "한글 text", "tail"}));
  // "한글" is two characters; line 3 starts at 5 + 7 + 1.
  const struct {
    qsizetype start, length;
    const char* selected;
  } cases[] = {{5, 2, "한글"}, {3, 3, "3\n한"}, {13, 4, "tail"}, {13, 0, ""}};
  for (const auto& c : cases) {
    view.setSelection(c.start, c.length);
    EXPECT_EQ(view.selectionStart(), c.start);
    EXPECT_EQ(view.selectionLength(), c.length);
    EXPECT_EQ(view.selectedText(), QString::fromUtf8(c.selected));
  }
}

TEST(LineView, ColouredLinesAndReplacement) {
  LineView view;
  view.appendLine("plain");
  view.appendLine("warning", Qt::red);
  view.appendLine("plain again", view.defaultColour());
  EXPECT_EQ(view.lineColour(0), view.defaultColour());
  EXPECT_EQ(view.lineColour(1), QColor(Qt::red));
  EXPECT_EQ(view.lineColour(2), view.defaultColour());
  view.setLines(Lines({"new", "text"}));
  EXPECT_EQ(view.lineCount(), 2);
  EXPECT_EQ(view.lineColour(1), view.defaultColour());
}

}  // namespace
}  // namespace tav
