// A read-only text pane over a line buffer. Only the lines in view are laid
// out and painted, so a description of a million lines shows at once; the
// selection, copy, select all and find still work on the whole text.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <compare>
#include <algorithm>
#include <functional>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "output/line_buffer.h"

class QTextLayout;

namespace tav {

// A place in the text: a line and a character (UTF-16 unit) within it.
struct TextPos {
  qsizetype line = 0;
  qsizetype column = 0;
  auto operator<=>(const TextPos&) const = default;
};

class LineView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit LineView(QWidget* parent = nullptr);
  ~LineView() override;

  void clear();
  // Replace the whole text, every line in the default colour. takeLines
  // swaps the buffers: `lines` gets the view's previous storage, emptied.
  void setLines(LineBuffer&& lines) { takeLines(lines); }
  void takeLines(LineBuffer& lines);
  // Adds a line at the end; an invalid colour means the default colour.
  void appendLine(std::string_view line, const QColor& colour = {});

  qsizetype lineCount() const { return static_cast<qsizetype>(lines_.size()); }
  QString lineText(qsizetype i) const;
  QColor lineColour(qsizetype i) const;
  QColor defaultColour() const;
  // The whole text, lines joined with line feeds.
  QString text() const;

  // The selection in positions of text(): a line break counts one character.
  // Without a selection, the start is the caret.
  bool hasSelection() const { return anchor_ != caret_; }
  qsizetype selectionStart() const;
  qsizetype selectionLength() const;
  // Selects, or places the caret when length is 0, and scrolls it into view.
  void setSelection(qsizetype start, qsizetype length);
  // The same by line and column: from `from` to `to`, both ends scrolled
  // into view. Builds nothing for the lines between.
  void selectRange(TextPos from, TextPos to);
  // The caret at the start of line i, nothing selected, scrolled into
  // view; caretMoved is sent even when the caret was there already (the
  // line's bytes are marked again).
  void placeCaret(qsizetype i);
  // The start of the selection, or the caret.
  TextPos selectionFrom() const { return orderedSelection().first; }
  QString selectedText() const;
  qsizetype firstVisibleLine() const;
  // Scrolls so that line i is the first in view (as near as the bar allows).
  void setTopLine(qsizetype i);
  // Copy gives at most this many lines of a selection (a dump of a whole
  // file would be gigabytes of text).
  void setMaxCopyLines(qsizetype n) { maxCopyLines_ = std::max<qsizetype>(1, n); }
  // The first line in view and the left edge, as a reload restores them.
  QPoint scrollPosition() const;
  void setScrollPosition(QPoint position);
  // The colour a line of `colour` is painted in: the same hue, lighter or
  // darker where it would be hard to read on the pane's background.
  QColor paintedColour(const QColor& colour) const;
  int lineHeight() const { return lineHeight_; }
  // The caret (the end of the selection that moves).
  TextPos caret() const { return caret_; }
  // The file bytes line i shows (empty: none).
  ByteRange lineRange(qsizetype i) const {
    return i >= 0 && i < lineCount() ? lines_.range(static_cast<std::size_t>(i)) : ByteRange{};
  }

  // Marked spans: [begin, end) columns of a line, painted on a marked
  // background under the selection. The view asks for the spans of the
  // lines in view only, so a mark over a whole dump costs nothing more.
  using MarkSpans = std::function<void(qsizetype line, std::vector<std::pair<int, int>>& spans)>;
  void setMarks(qsizetype first, qsizetype last, MarkSpans spans);
  void clearMarks();
  bool hasMarks() const { return static_cast<bool>(marks_); }
  // The marked spans of line i (for the window's own checks).
  std::vector<std::pair<int, int>> marksOf(qsizetype i) const;
  // Scrolls line i into view (to the top when it is far away).
  void revealLine(qsizetype i);
  // The caret's line painted on the marked background (the line whose
  // bytes another pane marks).
  void setCaretLineMarked(bool marked) { caretLineMarked_ = marked; }
  // Lines whose value is a link (a file position): their value is painted
  // as a link; Ctrl+click on one, or Enter with the caret on it, sends
  // linkActivated. The view asks for the lines in view only.
  void setLinkLines(std::function<bool(qsizetype line)> isLink) { isLink_ = std::move(isLink); }
  bool isLinkLine(qsizetype i) const { return isLink_ && i >= 0 && i < lineCount() && isLink_(i); }
  // The lines as the view holds them.
  const LineBuffer& lines() const { return lines_; }
  // Whether the caret's line is marked now: it has been placed since the
  // text was set, and nothing is selected.
  bool caretLineMarked() const { return caretLineMarked_ && caretPlaced_ && !hasSelection(); }

 public slots:
  void copy();
  void selectAll();

 signals:
  void selectionChanged();
  // The lines were replaced, cleared or added to.
  void textChanged();
  // A click that selected nothing (no drag), on line `line`.
  void lineClicked(qsizetype line);
  // The caret moved, by the mouse, the keys or a call.
  void caretMoved(TextPos caret);
  // A link line was Ctrl+clicked, or Enter pressed on it.
  void linkActivated(qsizetype line);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  // A line that runs past either edge of the pane shows whole, wrapped, as
  // the tooltip of the pointer's line; other places show the pane's hint.
  bool viewportEvent(QEvent* event) override;

 private:
  void contentChanged();
  void widenFor(std::string_view line);
  void updateMetrics();
  void updateScrollBars();
  int visibleLineCount() const;
  void layoutLine(QTextLayout& layout, const QString& text) const;
  TextPos posAt(QPointF point) const;
  void setSelectionPos(TextPos anchor, TextPos caret);
  void ensureVisible(TextPos pos);
  // The caret to `to`, the anchor with it unless the selection is extended.
  void moveCaret(TextPos to, bool extend);
  qsizetype toLinear(TextPos pos) const;
  TextPos fromLinear(qsizetype linear) const;
  const std::vector<qsizetype>& lineStarts() const;
  std::pair<TextPos, TextPos> orderedSelection() const;

  LineBuffer lines_;
  // Lines painted in another colour than the default, in line order.
  std::vector<std::pair<qsizetype, QRgb>> colours_;
  TextPos anchor_;
  TextPos caret_;
  bool dragging_ = false;
  qsizetype maxColumns_ = 0;
  int lineHeight_ = 1;
  qreal columnWidth_ = 1;
  // Built when first asked for after a change of the text.
  mutable std::vector<qsizetype> starts_;
  mutable bool startsValid_ = false;
  mutable QString text_;
  mutable bool textValid_ = false;
  MarkSpans marks_;
  std::function<bool(qsizetype)> isLink_;
  bool caretLineMarked_ = false;
  bool caretPlaced_ = false;  // moved since the text was set
  qsizetype marksFirst_ = 0, marksLast_ = -1;
  qsizetype scrollScale_ = 1;  // lines per step of the vertical bar
  qsizetype maxCopyLines_ = std::numeric_limits<qsizetype>::max();
};

}  // namespace tav
