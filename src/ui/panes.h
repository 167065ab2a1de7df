// The three panes side by side: the tree, the description and the dump.
// Their font, their first widths and how they share a change of the
// window's width.
#pragma once

#include <QFont>
#include <QSplitter>

class QStyle;

namespace tav {

class LineView;

// The widths of a first start: the tree as designed, the dump pane at
// least this wide.
inline constexpr int kTreeWidth = 215;
inline constexpr int kInfoWidth = 483;
// The narrowest the middle and right panes get when the window shrinks.
inline constexpr int kPaneMinimum = 120;
// A tree narrower than this is not restored from the settings, and the
// tree gives up width below it only when the other panes are at their least.
inline constexpr int kTreeMinimum = 100;
// The middle pane's share of a small first window: its usual lines.
inline constexpr int kDescriptionWidth = 300;

// The families asked for, in order, before the system's fixed font: faces
// whose Hangul glyphs are exactly two columns wide.
QFont PaneFont();

// The dump pane's width for a whole dump line, the margins and the
// vertical scroll bar (measured with the window's style); kInfoWidth at least.
int InfoPreferredWidth(const QStyle& style, const LineView& info);

// Width the window gains goes back to the tree first, as much as the tree
// gave up when the window shrank, then to the right pane (the dump) until a
// whole dump line fits, the rest to the middle pane; width it loses comes
// from the middle pane first, the tree last.
class PaneSplitter : public QSplitter {
 public:
  using QSplitter::QSplitter;
  int infoPreferred = kInfoWidth;
  // What the tree gave up to a narrower window; a layout set anew clears it.
  int treeOwed = 0;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace tav
