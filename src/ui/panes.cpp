/*
 * Picks the panes' font, measures the width the dump pane wants and divides each change of the
 * window's width among the three panes; the resize handler reads the sizes before QSplitter
 * resizes, then overrides them, keeping treeOwed across resizes.
 */
#include "ui/panes.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QResizeEvent>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "core/hexdump.h"
#include "ui/line_view.h"

namespace tav {
namespace {

constexpr int kPanePixelSize = 12;

}  // namespace

QFont PaneFont() {
  const QStringList families = QFontDatabase::families();
  for (const char* family : {"NanumGothicCoding", "D2Coding"}) {
    if (families.contains(QLatin1String(family))) {
      QFont font(QString::fromLatin1(family));
      font.setStyleHint(QFont::TypeWriter);
      font.setPixelSize(kPanePixelSize);
      return font;
    }
  }
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(kPanePixelSize);
  return font;
}

int InfoPreferredWidth(const QStyle& style, const LineView& info) {
  const QFontMetricsF metrics(info.font());
  const qreal text = metrics.horizontalAdvance(u'0') * static_cast<qreal>(kDumpHeaderLine.size());
  // The margins: 3 px on each side, the frame on both sides, the vertical scroll bar's width and 4
  // px more.
  const int chrome = 2 * 3 + 2 * info.frameWidth() +
                     style.pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &info) + 4;
  return std::max(kInfoWidth, static_cast<int>(std::ceil(text)) + chrome);
}

void PaneSplitter::resizeEvent(QResizeEvent* event) {
  const QList<int> before = sizes();
  QSplitter::resizeEvent(event);
  const int delta = event->size().width() - event->oldSize().width();
  // Nothing is shared out when the splitter lacks exactly three panes, had no earlier width, or
  // has all panes at zero, as before its first layout.
  if (before.size() != 3 || event->oldSize().width() <= 0 || delta == 0 ||
      std::all_of(before.begin(), before.end(), [](int w) { return w == 0; }))
    return;
  QList<int> after = before;
  if (delta > 0) {
    const int toTree = std::clamp(treeOwed, 0, delta);
    after[0] += toTree;
    treeOwed -= toTree;
    const int toInfo = std::clamp(infoPreferred - before[2], 0, delta - toTree);
    after[2] += toInfo;
    after[1] += delta - toTree - toInfo;
  } else {
    int left = -delta;
    // Shrinking takes from the middle pane, then the dump, each down to kPaneMinimum, then the
    // tree down to zero; e.g. losing 50 px with the middle at 140 takes 20 from it and 30 from the
    // dump.
    for (const int pane : {1, 2, 0}) {
      const int floor = pane == 0 ? 0 : kPaneMinimum;
      const int take = std::clamp(after[pane] - floor, 0, left);
      after[pane] -= take;
      left -= take;
      if (pane == 0) treeOwed += take;
    }
  }
  setSizes(after);
}

}  // namespace tav
