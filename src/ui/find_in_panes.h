// Edit > Find over the two text panes: the bar's requests run in the pane
// that had the focus last, or in both; the last match is remembered, so
// that Find Next goes on from it and the bar says which of the counted
// matches it is ("3 of 17"). The counting runs while the bar is shown.
#pragma once

#include <QtGlobal>
#include <vector>

#include "ui/line_view.h"

class QObject;
class QWidget;

namespace tav {

class FindBar;
class MatchCounter;

class FindInPanes {
 public:
  // Wires the bar, a new match counter and the panes' text changes to the
  // search; `owner` (the window) owns the counter and is the connections'
  // context.
  FindInPanes(QObject* owner, FindBar& bar, LineView& description, LineView& info);

  // Shows the bar, with a word selected in a pane as the text to find.
  void showBar();
  // Find Next (F3) and Find Previous (Shift+F3).
  void findNext(bool forward);
  // The focus moved to `now`: a pane it is in becomes the one searched.
  void focusChanged(QWidget* now);
  // No more counting (the window is going).
  void stop();

 private:
  // The panes searched, in order.
  std::vector<LineView*> views() const;
  void restartCount();
  void showResult();

  FindBar& bar_;
  LineView& description_;
  LineView& info_;
  MatchCounter* counter_ = nullptr;
  LineView* lastPane_ = nullptr;      // the pane that had the focus last
  LineView* lastFindPane_ = nullptr;  // where the last match was selected
  int lastHitPane_ = -1;              // its place among views()
  TextPos lastHitAt_;
  bool lastHitWrapped_ = false;
};

}  // namespace tav
