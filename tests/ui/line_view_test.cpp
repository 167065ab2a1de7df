// The panes: selection, copy and select all on the whole text, coloured
// lines, and the caret and selection positions that find relies on.
#include "ui/line_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <memory>
#include <string>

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

// The page and document keys move the caret as the arrows do, so that the
// next arrow goes on from where the view is and the caret's line is marked
// (caretMoved); Shift keeps the anchor.
TEST(LineView, PageAndDocumentKeysMoveTheCaret) {
  LineView view;
  view.resize(400, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  LineBuffer lines;
  for (int i = 0; i < 100; ++i) lines.append("line " + std::to_string(i));
  view.takeLines(lines);
  const qsizetype page = view.viewport()->height() / view.lineHeight() - 1;
  ASSERT_GT(page, 2);
  qsizetype moved = -1;
  QObject::connect(&view, &LineView::caretMoved, [&](TextPos caret) { moved = caret.line; });
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    qsizetype caret;
    qsizetype anchor;
  } steps[] = {
      {Qt::Key_PageDown, {}, page, page},
      {Qt::Key_PageDown, {}, 2 * page, 2 * page},
      {Qt::Key_Down, {}, 2 * page + 1, 2 * page + 1},
      {Qt::Key_PageUp, {}, page + 1, page + 1},
      {Qt::Key_End, Qt::ControlModifier, 99, 99},
      {Qt::Key_PageDown, {}, 99, 99},
      {Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, 0, 99},
      {Qt::Key_PageDown, {}, page, page},
      {Qt::Key_Home, Qt::ControlModifier, 0, 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.caret);
    QTest::keyClick(&view, static_cast<Qt::Key>(s.key), s.modifiers);
    EXPECT_EQ(view.caret().line, s.caret);
    EXPECT_EQ(moved, s.caret);
    EXPECT_EQ(view.selectionFrom().line, std::min(s.caret, s.anchor));
    EXPECT_GE(s.caret, view.firstVisibleLine());
    EXPECT_LE(s.caret, view.firstVisibleLine() + page);
  }
}

// A line cut at the pane's edge shows whole as the tooltip of its line; a
// line that fits leaves the pane's own hint.
TEST(LineView, ACutLineShowsWholeAsItsTooltip) {
  LineView view;
  view.setToolTip("hint");
  view.resize(200, 120);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const std::string cut = "error 0x181 moov/trak/mdia/minf/stbl/stts: stts is cut short, " +
                          std::string(80, 'x');
  view.setLines(Lines({"short", cut}));
  const struct {
    qsizetype line;
    QString tip;
  } cases[] = {{1, QString::fromStdString(cut)}, {0, "hint"}};
  for (const auto& c : cases) {
    QToolTip::hideText();
    const QPoint at(10, static_cast<int>(c.line) * view.lineHeight() + view.lineHeight() / 2);
    QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &help);
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_TRUE(QToolTip::text().contains(c.tip)) << QToolTip::text().toStdString();
  }
}

// Lines made on demand: "<n>: entry" for n below count.
class Entries final : public LineSource {
 public:
  explicit Entries(std::size_t count) : count_(count) {}
  std::size_t size() const override { return count_; }
  std::size_t line(std::size_t i, LineChars& out) const override {
    const std::string text = std::to_string(i) + ": entry";
    std::copy(text.begin(), text.end(), out.begin());
    return text.size();
  }
  std::size_t maxLength() const override { return std::to_string(count_ - 1).size() + 7; }

 private:
  std::size_t count_;
};

// A view takes the buffer over and works on every line of its sources.
TEST(LineView, LinesOfSourcesAreWholeText) {
  LineBuffer lines = Lines({"head"});
  lines.appendSource(std::make_shared<Entries>(100000));
  lines.append("tail");
  LineView view;
  view.takeLines(lines);
  EXPECT_TRUE(lines.empty());
  ASSERT_EQ(view.lineCount(), 100002);
  EXPECT_EQ(view.lineText(100000), "99999: entry");
  EXPECT_EQ(view.lineText(100001), "tail");
  // "head\n" is 5 characters, "0: entry\n" 9.
  view.setSelection(5 + 9 + 3, 5);
  EXPECT_EQ(view.selectedText(), "entry");
  view.selectAll();
  view.copy();
  const QString copied = QApplication::clipboard()->text();
  EXPECT_TRUE(copied.startsWith("head\n0: entry\n1: entry\n"));
  EXPECT_TRUE(copied.endsWith("\n99999: entry\ntail"));
  EXPECT_EQ(copied.count('\n'), 100001);
}

}  // namespace
}  // namespace tav
