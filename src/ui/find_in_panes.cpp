#include "ui/find_in_panes.h"

#include <QApplication>
#include <QLineEdit>

#include "ui/find.h"
#include "ui/find_bar.h"
#include "ui/window_helpers.h"

namespace tav {

FindInPanes::FindInPanes(QObject* owner, FindBar& bar, LineView& description, LineView& info)
    : bar_(bar), description_(description), info_(info), lastPane_(&info) {
  counter_ = new MatchCounter(owner);
  QObject::connect(&bar_, &FindBar::findNext, owner, [this] { findNext(true); });
  QObject::connect(&bar_, &FindBar::findPrevious, owner, [this] { findNext(false); });
  QObject::connect(&bar_, &FindBar::requestChanged, owner, [this] {
    lastHitPane_ = -1;
    restartCount();
  });
  QObject::connect(counter_, &MatchCounter::finished, owner, [this] { showResult(); });
  // Closed with the focus in it: the focus goes back to the pane searched.
  QObject::connect(&bar_, &FindBar::closed, owner, [this] {
    counter_->stop();
    if (bar_.isAncestorOf(QApplication::focusWidget()) || !QApplication::focusWidget())
      (lastFindPane_ ? lastFindPane_ : lastPane_)->setFocus();
  });
  for (LineView* view : {&description_, &info_}) {
    // A new text counts again (a slice at a time, and only while finding).
    QObject::connect(view, &LineView::textChanged, owner, [this] {
      lastHitPane_ = -1;
      if (bar_.isVisible()) restartCount();
    });
  }
}

void FindInPanes::stop() {
  counter_->stop();
}

void FindInPanes::focusChanged(QWidget* now) {
  for (QWidget* w = now; w; w = w->parentWidget()) {
    if (w == &description_ || w == &info_) {
      auto* pane = static_cast<LineView*>(w);
      const bool changed = pane != lastPane_;
      lastPane_ = pane;
      if (changed && bar_.isVisible() && !bar_.bothPanes()) restartCount();
      break;
    }
  }
}

void FindInPanes::showBar() {
  const bool wasVisible = bar_.isVisible();
  // A word selected in a pane is the text to find.
  if (LineView* view = FocusedView(); view && view->hasSelection()) {
    const QString selected = view->selectedText();
    if (!selected.contains(u'\n') && selected.size() <= 200) bar_.textEdit->setText(selected);
  }
  bar_.open();
  if (!wasVisible) restartCount();
}

std::vector<LineView*> FindInPanes::views() const {
  if (bar_.bothPanes()) return {&description_, &info_};
  return {lastPane_ ? lastPane_ : &info_};
}

void FindInPanes::restartCount() {
  if (!bar_.isVisible()) {
    counter_->stop();
    return;
  }
  std::vector<FindPane> panes;
  for (LineView* view : views()) panes.push_back(PaneForFind(view, view == &info_));
  bar_.setResult(bar_.request().text.isEmpty() ? QString() : QString("Counting..."));
  counter_->start(panes, bar_.request());
}

void FindInPanes::showResult() {
  const FindRequest request = bar_.request();
  if (request.text.isEmpty()) {
    bar_.setResult({});
    return;
  }
  if (!counter_->done()) return;  // shown when the count is done
  const qsizetype total = counter_->total();
  if (total == 0) {
    bar_.setResult("Not found", true);
    return;
  }
  const QString of = total == 1 ? QString("1 match") : QString("%L1 matches").arg(total);
  if (lastHitPane_ < 0) {
    bar_.setResult(of);
    return;
  }
  QString text = QString("%L1 of %L2").arg(counter_->ordinal(lastHitPane_, lastHitAt_)).arg(total);
  if (lastHitWrapped_) text += ", wrapped round";
  bar_.setResult(text);
}

void FindInPanes::findNext(bool forward) {
  const FindRequest request = bar_.request();
  if (request.text.isEmpty()) {
    showBar();
    return;
  }
  if (!bar_.isVisible()) {
    // F3 after the bar was closed: the same text again, the bar shown for
    // the result.
    bar_.show();
    restartCount();
  }
  const std::vector<LineView*> panesSearched = views();
  std::vector<FindPane> panes;
  for (LineView* view : panesSearched) panes.push_back(PaneForFind(view, view == &info_));
  // From the pane of the last match when it is searched, else the first.
  int pane = 0;
  for (std::size_t i = 0; i < panesSearched.size(); ++i)
    if (panesSearched[i] == lastFindPane_ && lastFindPane_->hasSelection())
      pane = static_cast<int>(i);
  LineView* view = panesSearched[static_cast<std::size_t>(pane)];
  TextPos from = view->selectionFrom();
  // Forward from one past the start of the current match.
  if (forward && view->hasSelection()) ++from.column;
  const FindHit hit = FindAcross(panes, pane, from, forward, request);
  if (hit.pane < 0) {
    lastHitPane_ = -1;
    bar_.setResult("Not found", true);
    return;
  }
  LineView* target = panesSearched[static_cast<std::size_t>(hit.pane)];
  // One match selected at a time: the one left in the other pane becomes a caret.
  if (lastFindPane_ && lastFindPane_ != target && lastFindPane_->hasSelection()) {
    const TextPos at = lastFindPane_->selectionFrom();
    lastFindPane_->selectRange(at, at);
  }
  target->selectRange(hit.at, hit.end);
  lastFindPane_ = target;
  lastHitPane_ = hit.pane;
  lastHitAt_ = hit.at;
  lastHitWrapped_ = hit.wrapped;
  if (counter_->done()) {
    showResult();
  } else {
    bar_.setResult(hit.wrapped ? "Wrapped round; counting..." : "Counting...");
  }
}

}  // namespace tav
