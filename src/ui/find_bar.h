// The find bar under the panes (FindDialog1): the text, Previous and Next,
// match case, whole word, both panes, and what the last search found. It
// sits below the text it searches, so it never covers a match.
#pragma once

#include <QWidget>

#include "ui/find.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tav {

class FindBar : public QWidget {
  Q_OBJECT

 public:
  explicit FindBar(QWidget* parent = nullptr);
  FindRequest request() const;
  bool bothPanes() const;
  // Shows the bar with the text selected for typing over.
  void open();
  // What the last search found ("3 of 17", "Not found"); an error in red.
  void setResult(const QString& text, bool error = false);
  QString result() const;

  QLineEdit* textEdit;
  QCheckBox* matchCaseBox;
  QCheckBox* wholeWordBox;
  QCheckBox* bothPanesBox;
  QToolButton* previousButton;
  QToolButton* nextButton;
  QToolButton* closeButton;
  QLabel* resultLabel;

 signals:
  void findNext();
  void findPrevious();
  // The text or an option changed: counts and results start again.
  void requestChanged();
  void closed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tav
