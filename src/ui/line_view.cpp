/*
 * Shows read-only UTF-8 lines in a scroll area, painting only the visible ones with one
 * QTextLayout per line, and lets the user select, copy and follow link lines. Every change to the
 * lines goes through contentChanged, which drops the cached joined text and line starts that
 * text(), toLinear and fromLinear rebuild on demand. Positions are line and UTF-16 column pairs
 * held as an anchor and a caret. setSelectionPos updates them and emits selectionChanged and
 * caretMoved. Marks, per-line colours and the caret-line highlight are overlays applied only while
 * painting.
 */
#include "ui/line_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tav {
namespace {

// The background of marked bytes: amber on a light pane, a dark amber on a
// dark one, so that the text stays readable in either.
QColor MarkColour(const QPalette& palette) {
  const bool dark = palette.color(QPalette::Base).lightness() < 128;
  return dark ? QColor(120, 90, 10) : QColor(255, 214, 102);
}

constexpr int kMargin = 3;   // pixels left of the text
constexpr int kLeading = 2;  // pixels between lines, so that Hangul does not touch
// Wide enough for any line; without wrapping, the width only bounds alignment.
constexpr qreal kLayoutWidth = 1.0e6;

// The explicit length lets a view that is not null-terminated be converted.
QString ToQString(std::string_view line) {
  return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

// East Asian wide characters take two columns of a fixed-pitch face.
bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Columns a UTF-8 line takes; never more than its byte count.
qsizetype DisplayColumns(std::string_view line) {
  // A lead byte from 0xC0 to 0xF7 starts a 2-, 3- or 4-byte sequence; its payload bits seed c, and
  // each continuation byte adds six more.
  qsizetype columns = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    const auto b = static_cast<unsigned char>(line[i]);
    std::size_t n = 1;
    char32_t c = b;
    if (b >= 0xC0 && b < 0xE0) {
      n = 2;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b < 0xF0) {
      n = 3;
      c = b & 0x0F;
    } else if (b >= 0xF0 && b < 0xF8) {
      n = 4;
      c = b & 0x07;
    }
    // A sequence cut off by the line's end counts its lead byte as one column and goes on from the
    // next byte. A Hangul syllable of three bytes adds 2 columns, which keeps columns at or below
    // the byte count.
    if (n > 1 && i + n <= line.size()) {
      for (std::size_t k = 1; k < n; ++k)
        c = c << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3F);
      columns += IsWide(c) ? 2 : 1;
      i += n;
    } else {
      ++columns;
      ++i;
    }
  }
  return columns;
}

// Length of the line as the pane counts characters (UTF-16 units).
qsizetype Utf16Length(std::string_view line) {
  // A pure ASCII line has one UTF-16 unit per byte, so only lines with a byte of 0x80 or above pay
  // for a full decode.
  for (const char ch : line)
    if (static_cast<unsigned char>(ch) >= 0x80) return ToQString(line).size();
  return static_cast<qsizetype>(line.size());
}

bool IsWordChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_';
}

}  // namespace

LineView::LineView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Both bars stay shown, so the viewport size, and with it visibleLineCount, does not jump as
  // content grows.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  // Line height and column width must exist before the first scroll-bar update or paint; a font
  // change recomputes them.
  updateMetrics();
}

LineView::~LineView() = default;

void LineView::contentChanged() {
  // Both caches are marked stale and freed; text() and lineStarts() rebuild them on their next
  // call.
  startsValid_ = false;
  textValid_ = false;
  text_.clear();
  starts_.clear();
  updateScrollBars();
  viewport()->update();
  emit textChanged();
}

void LineView::widenFor(std::string_view line) {
  // The byte count bounds the columns, so most lines need no closer look.
  if (static_cast<qsizetype>(line.size()) > maxColumns_)
    maxColumns_ = std::max(maxColumns_, DisplayColumns(line));
}

void LineView::setMarks(qsizetype first, qsizetype last, MarkSpans spans) {
  // marks_ is a callback that fills the spans of one line; it is consulted only for lines from
  // first to last.
  marks_ = std::move(spans);
  marksFirst_ = first;
  marksLast_ = last;
  viewport()->update();
}

void LineView::clearMarks() {
  // With no marks set, nothing is reset or repainted.
  if (!marks_) return;
  marks_ = nullptr;
  marksLast_ = -1;
  viewport()->update();
}

std::vector<std::pair<int, int>> LineView::marksOf(qsizetype i) const {
  std::vector<std::pair<int, int>> spans;
  if (marks_ && i >= marksFirst_ && i <= marksLast_) marks_(i, spans);
  return spans;
}

void LineView::revealLine(qsizetype i) {
  const qsizetype top = firstVisibleLine();
  if (i < top || i >= top + visibleLineCount())
    setTopLine(std::max<qsizetype>(0, i - visibleLineCount() / 3));
}

void LineView::clear() {
  clearMarks();
  caretPlaced_ = false;
  // The selection state is read before the reset, so selectionChanged fires only if a selection
  // disappears.
  const bool hadSelection = hasSelection();
  lines_.clear();
  colours_.clear();
  // Anchor and caret are assigned directly instead of through setSelectionPos, so no caretMoved is
  // emitted here.
  anchor_ = caret_ = {};
  maxColumns_ = 0;
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  contentChanged();
  if (hadSelection) emit selectionChanged();
}

void LineView::takeLines(LineBuffer& lines) {
  clearMarks();
  caretPlaced_ = false;
  const bool hadSelection = hasSelection();
  // After the swap the caller's buffer holds the old lines, and clear() empties it, so the caller
  // gets an empty buffer back.
  lines_.swap(lines);
  lines.clear();
  colours_.clear();
  anchor_ = caret_ = {};
  // Lines of a source are ASCII: their longest length is their width.
  maxColumns_ = static_cast<qsizetype>(lines_.longestSourceLine());
  // Each stored line goes through widenFor, which decodes only those longer than the width found
  // so far.
  for (std::size_t j = 0; j < lines_.storedCount(); ++j) widenFor(lines_.stored(j));
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  contentChanged();
  if (hadSelection) emit selectionChanged();
}

void LineView::appendLine(std::string_view line, const QColor& colour) {
  lines_.append(line);
  widenFor(line);
  // Only lines coloured unlike the default get an entry, and each has the newest index. This keeps
  // colours_ sorted by line for the binary search in lineColour.
  if (colour.isValid() && colour.rgb() != defaultColour().rgb())
    colours_.emplace_back(lineCount() - 1, colour.rgb());
  contentChanged();
}

QString LineView::lineText(qsizetype i) const {
  // An index out of range gives an empty string.
  if (i < 0 || i >= lineCount()) return {};
  return ToQString(lines_[static_cast<std::size_t>(i)]);
}

QColor LineView::defaultColour() const {
  return palette().color(QPalette::Text);
}

QColor LineView::lineColour(qsizetype i) const {
  // lower_bound finds the first entry at or after line i. An exact match yields its colour;
  // anything else yields the palette's text colour.
  const auto it = std::lower_bound(colours_.begin(), colours_.end(), i,
                                   [](const auto& entry, qsizetype n) { return entry.first < n; });
  if (it != colours_.end() && it->first == i) return QColor::fromRgb(it->second);
  return defaultColour();
}

QString LineView::text() const {
  if (!textValid_) {
    const std::string joined = lines_.joined();
    text_ = ToQString(joined);
    textValid_ = true;
  }
  return text_;
}

const std::vector<qsizetype>& LineView::lineStarts() const {
  // Each start is the previous one plus the line's UTF-16 length plus one for the joining newline,
  // so lines "ab" and "c" start at 0 and 3.
  if (!startsValid_) {
    starts_.resize(lines_.size());
    qsizetype at = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      starts_[i] = at;
      at += Utf16Length(lines_[i]) + 1;
    }
    startsValid_ = true;
  }
  return starts_;
}

qsizetype LineView::toLinear(TextPos pos) const {
  if (lines_.empty()) return 0;
  // pos.line must be a valid line index; only an empty view is special-cased.
  return lineStarts()[static_cast<std::size_t>(pos.line)] + pos.column;
}

TextPos LineView::fromLinear(qsizetype linear) const {
  if (lines_.empty() || linear <= 0) return {};
  const auto& starts = lineStarts();
  const auto it = std::upper_bound(starts.begin(), starts.end(), linear);
  const auto line = static_cast<qsizetype>(it - starts.begin()) - 1;
  const qsizetype length = Utf16Length(lines_[static_cast<std::size_t>(line)]);
  return {line, std::min(linear - starts[static_cast<std::size_t>(line)], length)};
}

std::pair<TextPos, TextPos> LineView::orderedSelection() const {
  // The earlier position comes first whichever way the user dragged.
  return anchor_ < caret_ ? std::pair{anchor_, caret_} : std::pair{caret_, anchor_};
}

qsizetype LineView::selectionStart() const {
  return toLinear(orderedSelection().first);
}

qsizetype LineView::selectionLength() const {
  const auto [from, to] = orderedSelection();
  return toLinear(to) - toLinear(from);
}

void LineView::setSelection(qsizetype start, qsizetype length) {
  // Start and end are converted separately, so a range crossing newlines maps onto different
  // lines.
  setSelectionPos(fromLinear(start), fromLinear(start + length));
  ensureVisible(caret_);
  ensureVisible(anchor_);
}

void LineView::selectRange(TextPos from, TextPos to) {
  setSelectionPos(from, to);
  // from is revealed last, so when the range is taller than the view its start stays on screen.
  ensureVisible(to);
  ensureVisible(from);
}

void LineView::placeCaret(qsizetype i) {
  if (lines_.empty()) return;
  // The line is clamped into range, and the caret goes to column 0.
  const TextPos to{std::clamp<qsizetype>(i, 0, lineCount() - 1), 0};
  const bool moved = caret_ != to;
  selectRange(to, to);
  // If the caret was already there, setSelectionPos emitted no caretMoved, so it is emitted here
  // and the caret-line highlight is repainted anyway.
  if (!moved) {
    caretPlaced_ = true;
    viewport()->update();
    emit caretMoved(caret_);
  }
}

QPoint LineView::scrollPosition() const {
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};  // a reload's own pane
}

void LineView::setScrollPosition(QPoint position) {
  verticalScrollBar()->setValue(position.y());
  horizontalScrollBar()->setValue(position.x());
}

namespace {

// Relative luminance and contrast ratio as the web's accessibility rules
// define them: 4.5 is easy reading for text.
double Luminance(const QColor& c) {
  const auto channel = [](double v) {
    // Each channel in 0..1 is linearised before the weighting.
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
  const double x = Luminance(a) + 0.05;
  const double y = Luminance(b) + 0.05;
  // The lighter colour goes on top, so the ratio runs from 1 for equal colours to 21 for black on
  // white.
  return x > y ? x / y : y / x;
}

}  // namespace

QColor LineView::paintedColour(const QColor& colour) const {
  const QColor background = palette().color(QPalette::Base);
  // Colours that already reach 4.5:1 are drawn unchanged.
  if (Contrast(colour, background) >= 4.5) return colour;
  // Towards white on a dark background, towards black on a light one.
  const QColor target = Luminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
  QColor c = colour;
  // The colour moves in tenths of the way towards the target, each step blending from the original
  // colour, until it reaches 4.5:1. At the tenth step it is the target itself.
  for (int step = 1; step <= 10 && Contrast(c, background) < 4.5; ++step) {
    const double t = step / 10.0;
    c = QColor::fromRgbF(
        static_cast<float>(colour.redF() + (target.redF() - colour.redF()) * t),
        static_cast<float>(colour.greenF() + (target.greenF() - colour.greenF()) * t),
        static_cast<float>(colour.blueF() + (target.blueF() - colour.blueF()) * t));
  }
  return c;
}

void LineView::setSelectionPos(TextPos anchor, TextPos caret) {
  const bool had = hasSelection();
  const bool changed = anchor != anchor_ || caret != caret_;
  // changed covers either end, while moved covers only the caret; only a caret move triggers
  // caretMoved.
  const bool moved = caret != caret_;
  anchor_ = anchor;
  caret_ = caret;
  if (changed) {
    viewport()->update();
    // selectionChanged fires when a selection existed before or exists now, not when an empty
    // caret merely moves.
    if (had || hasSelection()) emit selectionChanged();
  }
  if (moved) {
    // caretPlaced_ enables the caret-line highlight in paintEvent; clear and takeLines reset it.
    caretPlaced_ = true;
    emit caretMoved(caret_);
  }
}

QString LineView::selectedText() const {
  if (!hasSelection()) return {};
  const auto [from, to] = orderedSelection();
  QString out;
  // A selection over a whole-file dump gives its first lines only.
  const qsizetype last =
      to.line - from.line < maxCopyLines_ ? to.line : from.line + maxCopyLines_ - 1;
  for (qsizetype i = from.line; i <= last; ++i) {
    const QString line = lineText(i);
    const qsizetype begin = i == from.line ? from.column : 0;
    const qsizetype end = i == to.line ? to.column : line.size();
    if (i != from.line) out += u'\n';
    // The max keeps a negative length from reaching mid.
    out += QStringView(line).mid(begin, std::max<qsizetype>(0, end - begin));
  }
  return out;
}

void LineView::copy() {
  // Plain text only, as the panes show it.
  if (hasSelection()) QApplication::clipboard()->setText(selectedText());
}

void LineView::selectAll() {
  if (lines_.empty()) return;
  const qsizetype last = lineCount() - 1;
  // The selection ends after the last character of the last line.
  setSelectionPos({0, 0}, {last, Utf16Length(lines_[static_cast<std::size_t>(last)])});
}

qsizetype LineView::firstVisibleLine() const {
  // The bar value times scrollScale_ gives a line. The min keeps the last page full, so no empty
  // space shows below the last line.
  const qsizetype top = static_cast<qsizetype>(verticalScrollBar()->value()) * scrollScale_;
  return std::min(top, std::max<qsizetype>(0, lineCount() - visibleLineCount()));
}

void LineView::setTopLine(qsizetype line) {
  // The division rounds down, so the top lands on a multiple of the scale, clamped to what an int
  // holds.
  verticalScrollBar()->setValue(static_cast<int>(
      std::min<qsizetype>(line / scrollScale_, std::numeric_limits<int>::max())));
}

// ---- Layout and painting ----

void LineView::updateMetrics() {
  const QFontMetricsF metrics(font());
  // The leading is added to the font's line spacing. Both values are kept at least 1 because other
  // code divides by them.
  lineHeight_ = std::max(1, static_cast<int>(std::ceil(metrics.lineSpacing())) + kLeading);
  // The advance of '0' serves as the width of one column.
  columnWidth_ = std::max<qreal>(1, metrics.horizontalAdvance(u'0'));
  updateScrollBars();
}

int LineView::visibleLineCount() const {
  // At least one line is counted, even for a viewport shorter than a line.
  return std::max(1, viewport()->height() / lineHeight_);
}

void LineView::updateScrollBars() {
  const int visible = visibleLineCount();
  // More lines than the scroll bar counts (the dump of a file past 32 GiB):
  // a step of the bar is several lines.
  const qsizetype top = std::max<qsizetype>(0, lineCount() - visible);
  constexpr qsizetype kBarRange = std::numeric_limits<int>::max() / 2;
  // The scale is the number of lines per bar unit, rounded up. For 3,000,000,000 lines past the
  // last page it is 3, and the range then ends at 1,000,000,000.
  scrollScale_ = top > kBarRange ? (top + kBarRange - 1) / kBarRange : 1;
  QScrollBar* v = verticalScrollBar();
  v->setRange(0, static_cast<int>((top + scrollScale_ - 1) / scrollScale_));
  // The page step is the visible lines in bar units, at least 1.
  v->setPageStep(static_cast<int>(std::max<qsizetype>(1, visible / scrollScale_)));
  v->setSingleStep(1);
  const qreal width = static_cast<qreal>(maxColumns_) * columnWidth_ + 2 * kMargin;
  // The width is capped at 1e9 pixels so it fits an int.
  const int contentWidth = static_cast<int>(std::min<qreal>(std::ceil(width), 1.0e9));
  QScrollBar* h = horizontalScrollBar();
  // The horizontal range is the content's overflow beyond the viewport, 0 when everything fits.
  h->setRange(0, std::max(0, contentWidth - viewport()->width()));
  h->setPageStep(viewport()->width());
  h->setSingleStep(static_cast<int>(std::ceil(columnWidth_)));
}

void LineView::layoutLine(QTextLayout& layout, const QString& text) const {
  layout.setText(text);
  layout.setFont(font());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) {
    line.setLineWidth(kLayoutWidth);
    line.setPosition({0, 0});
  }
  layout.endLayout();
}

void LineView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setFont(font());
  const qsizetype first = firstVisibleLine();
  // One extra line is painted so a partly visible last row is drawn.
  const qsizetype end = std::min(lineCount(), first + visibleLineCount() + 1);
  const qreal x = kMargin - horizontalScrollBar()->value();
  const auto [from, to] = orderedSelection();
  const bool selection = hasSelection();
  QTextCharFormat selected;
  selected.setBackground(palette().brush(QPalette::Highlight));
  selected.setForeground(palette().brush(QPalette::HighlightedText));
  QTextCharFormat marked;
  marked.setBackground(MarkColour(palette()));
  std::vector<std::pair<int, int>> spans;
  QTextLayout layout;
  for (qsizetype i = first; i < end; ++i) {
    const QString text = lineText(i);
    layoutLine(layout, text);
    // Rows sit at fixed heights from the top line, because the vertical bar counts lines, not
    // pixels.
    const qreal y = static_cast<qreal>((i - first) * lineHeight_);
    QList<QTextLayout::FormatRange> ranges;
    // The caret's whole row is filled in the mark colour, only while nothing is selected and the
    // caret has been placed.
    if (caretLineMarked_ && caretPlaced_ && i == caret_.line && !selection)
      painter.fillRect(QRectF(0, y, viewport()->width(), lineHeight_), marked.background());
    if (marks_ && i >= marksFirst_ && i <= marksLast_) {
      spans.clear();
      marks_(i, spans);
      for (const auto& [begin, stop] : spans)
        if (stop > begin) ranges.append({begin, stop - begin, marked});
    }
    if (selection && i >= from.line && i <= to.line) {
      const qsizetype begin = i == from.line ? from.column : 0;
      const qsizetype stop = i == to.line ? to.column : text.size();
      if (stop > begin)
        ranges.append({static_cast<int>(begin), static_cast<int>(stop - begin), selected});
      if (i < to.line) {
        // The selected line break: a blank's width after the text.
        const qreal w = layout.lineAt(0).naturalTextWidth();
        painter.fillRect(QRectF(x + w, y, columnWidth_, lineHeight_),
                         palette().brush(QPalette::Highlight));
      }
    }
    if (isLinkLine(i)) {
      // The value after the label's colon, underlined in the link colour.
      const qsizetype colon = text.indexOf(u':');
      // With no colon the whole line is the link; blanks after the colon are skipped.
      qsizetype begin = colon < 0 ? 0 : colon + 1;
      while (begin < text.size() && text[begin] == u' ') ++begin;
      QTextCharFormat link;
      link.setFontUnderline(true);
      link.setForeground(palette().brush(QPalette::Link));
      ranges.prepend({static_cast<int>(begin), static_cast<int>(text.size() - begin), link});
    }
    const QColor colour = lineColour(i);
    // Non-default colours are adjusted for contrast against Base; the default text colour is drawn
    // as it is.
    painter.setPen(colour == defaultColour() ? colour : paintedColour(colour));
    layout.draw(&painter, QPointF(x, y), ranges);
  }
}

void LineView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Both scroll ranges depend on the viewport size, so they are recomputed on every resize.
  updateScrollBars();
}

void LineView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // A new font changes line height and column width, and with them the scroll ranges.
    updateMetrics();
    viewport()->update();
  } else if (event->type() == QEvent::PaletteChange) {
    // A palette change alters the colours read while painting, such as the mark colour and the
    // contrast background.
    viewport()->update();
  }
}

// ---- Mouse and keys ----

TextPos LineView::posAt(QPointF point) const {
  if (lines_.empty()) return {};
  const qsizetype line =
      firstVisibleLine() + static_cast<qsizetype>(std::floor(point.y() / lineHeight_));
  if (line < 0) return {};
  if (line >= lineCount()) {
    const qsizetype last = lineCount() - 1;
    return {last, Utf16Length(lines_[static_cast<std::size_t>(last)])};
  }
  QTextLayout layout;
  layoutLine(layout, lineText(line));
  const qreal x = point.x() - kMargin + horizontalScrollBar()->value();
  // The cursor position between characters nearest to x is a UTF-16 column.
  return {line, layout.lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters)};
}

void LineView::ensureVisible(TextPos pos) {
  const qsizetype line = pos.line;
  const qsizetype top = firstVisibleLine();
  if (line < top) {
    setTopLine(line);
  } else if (line >= top + visibleLineCount()) {
    // The extra scrollScale_ - 1 offsets setTopLine's rounding down. With a scale of 3 and a
    // wanted top of 10, 12 is passed and the top becomes 12 rather than 9, so the line stays in
    // view.
    setTopLine(line - visibleLineCount() + 1 + scrollScale_ - 1);
  }
  // A position past the content only scrolls vertically.
  if (pos.line >= lineCount()) return;
  QTextLayout layout;
  layoutLine(layout, lineText(pos.line));
  const int x = static_cast<int>(layout.lineAt(0).cursorToX(static_cast<int>(pos.column)));
  QScrollBar* h = horizontalScrollBar();
  // Horizontal scrolling keeps the position four columns inside either edge.
  const int margin = static_cast<int>(4 * columnWidth_);
  if (x < h->value()) {
    h->setValue(std::max(0, x - margin));
  } else if (x > h->value() + viewport()->width() - margin) {
    h->setValue(x - viewport()->width() + margin);
  }
}

void LineView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const TextPos pos = posAt(event->position());
  // Ctrl+click on a link line puts a caret there and activates the link without starting a drag.
  if ((event->modifiers() & Qt::ControlModifier) && isLinkLine(pos.line)) {
    setSelectionPos(pos, pos);
    emit linkActivated(pos.line);
    return;
  }
  if (event->modifiers() & Qt::ShiftModifier) {
    // Shift+click keeps the anchor and moves the caret, extending the selection.
    setSelectionPos(anchor_, pos);
  } else {
    setSelectionPos(pos, pos);
  }
  dragging_ = true;
}

void LineView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  // Dragging past the top or bottom scrolls one line per move.
  const qreal y = event->position().y();
  if (y < 0) {
    // A single step is one bar unit, which is scrollScale_ lines.
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  } else if (y > viewport()->height()) {
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  }
  setSelectionPos(anchor_, posAt(event->position()));
}

void LineView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragging_ = false;
    // A click that leaves no selection reports the line clicked; a drag that selected text does
    // not.
    if (!hasSelection() && !lines_.empty()) emit lineClicked(posAt(event->position()).line);
  }
  QClipboard* clipboard = QApplication::clipboard();
  // Where the clipboard has a selection buffer, the selected text is placed there after each
  // release.
  if (hasSelection() && clipboard->supportsSelection())
    clipboard->setText(selectedText(), QClipboard::Selection);
}

void LineView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || lines_.empty()) return;
  const TextPos pos = posAt(event->position());
  const QString line = lineText(pos.line);
  qsizetype begin = pos.column;
  qsizetype end = pos.column;
  while (begin > 0 && IsWordChar(line[begin - 1])) --begin;
  while (end < line.size() && IsWordChar(line[end])) ++end;
  // Growing from the click both ways over letters, digits and '_' selects the word. On a non-word
  // character begin equals end, and only a caret is placed.
  setSelectionPos({pos.line, begin}, {pos.line, end});
}

void LineView::keyPressEvent(QKeyEvent* event) {
  // Standard shortcuts are checked before the key switch, so Copy and Select All work with any
  // platform binding.
  if (event == QKeySequence::Copy) {
    copy();
    return;
  }
  if (event == QKeySequence::SelectAll) {
    selectAll();
    return;
  }
  QScrollBar* h = horizontalScrollBar();
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter on a link line activates it; otherwise the base handler gets it.
      if (isLinkLine(caret_.line)) {
        emit linkActivated(caret_.line);
      } else {
        QAbstractScrollArea::keyPressEvent(event);
      }
      return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      // The caret moves a line or a page (Shift extends the selection); the
      // view follows it. A value line under the caret marks its bytes.
      if (lines_.empty()) break;
      const bool page = event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
      const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp;
      // A page is one line less than the visible count, at least 1, so one line stays on screen
      // across a page move.
      const qsizetype step = page ? std::max(1, visibleLineCount() - 1) : 1;
      const qsizetype line = std::clamp<qsizetype>(caret_.line + (up ? -step : step), 0, lineCount() - 1);
      // Paging scrolls the view by the same step before the caret moves, so both move together.
      if (page) setTopLine(std::max<qsizetype>(0, firstVisibleLine() + (up ? -step : step)));
      // The caret always lands at column 0 of the new line.
      moveCaret({line, 0}, event->modifiers() & Qt::ShiftModifier);
      break;
    }
    case Qt::Key_Left:
      h->triggerAction(QAbstractSlider::SliderSingleStepSub);
      break;
    case Qt::Key_Right:
      h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      break;
    case Qt::Key_Home:
    case Qt::Key_End: {
      // Ctrl+Home and Ctrl+End take the caret to the first and the last
      // line; Home and End alone scroll to the line's start and end.
      const bool home = event->key() == Qt::Key_Home;
      if (event->modifiers() & Qt::ControlModifier) {
        if (lines_.empty()) break;
        const qsizetype last = lineCount() - 1;
        moveCaret(home ? TextPos{0, 0}
                       : TextPos{last, Utf16Length(lines_[static_cast<std::size_t>(last)])},
                  event->modifiers() & Qt::ShiftModifier);
      }
      // Home and End scroll horizontally to the start or the end whatever the modifiers.
      h->setValue(home ? 0 : h->maximum());
      break;
    }
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
}

void LineView::moveCaret(TextPos to, bool extend) {
  // Without extend, the anchor follows the caret and the selection collapses.
  setSelectionPos(extend ? anchor_ : to, to);
  ensureVisible(to);
}

bool LineView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip && !lines_.empty()) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const qsizetype line =
        firstVisibleLine() + static_cast<qsizetype>(std::floor(help->pos().y() / lineHeight_));
    if (line >= 0 && line < lineCount()) {
      const QString text = lineText(line);
      QTextLayout layout;
      layoutLine(layout, text);
      const qreal left = kMargin - horizontalScrollBar()->value();
      const qreal right = left + layout.lineAt(0).naturalTextWidth();
      // The full line is shown as a tooltip only when it is cut off at either side; the rectangle
      // ties the tip to that row.
      if (left < 0 || right > viewport()->width()) {
        const int y = static_cast<int>((line - firstVisibleLine()) * lineHeight_);
        // Escaping makes characters such as '<' show as typed inside the paragraph markup.
        QToolTip::showText(help->globalPos(), "<p>" + text.toHtmlEscaped() + "</p>", viewport(),
                           QRect(0, y, viewport()->width(), lineHeight_));
        // Returning true consumes the event, so the base class shows no tooltip of its own.
        return true;
      }
    }
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void LineView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copyAction = menu.addAction(tr("&Copy"), this, &LineView::copy);
  // Copy is enabled only with a selection; Select All is always offered.
  copyAction->setEnabled(hasSelection());
  menu.addAction(tr("Select &All"), this, &LineView::selectAll);
  menu.exec(event->globalPos());
}

}  // namespace tav
