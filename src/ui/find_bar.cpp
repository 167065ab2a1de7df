/*
 * Builds a one-row search strip with a text field, Previous and Next buttons, three option boxes,
 * a result label and a close button, and turns their use into signals. The buttons emit findNext
 * and findPrevious. Any edit of the text or toggle of an option emits requestChanged, and hiding
 * the bar by any route emits closed. Callers read the query through request() and bothPanes() and
 * report back through setResult(), which the bar only displays. Enter in the text field is caught
 * by an event filter, so it searches instead of reaching the field.
 */
#include "ui/find_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace tav {

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
  setObjectName("FindDialog1");
  auto* label = new QLabel("Fi&nd:", this);
  textEdit = new QLineEdit(this);
  textEdit->setObjectName("FindText");
  textEdit->setClearButtonEnabled(true);
  textEdit->setMinimumWidth(160);
  // The bar filters the field's own key presses, so eventFilter can turn Enter and Shift+Enter
  // into searches before the line edit handles them.
  textEdit->installEventFilter(this);
  // The buddy makes the label's Alt+N mnemonic move the focus into the text field.
  label->setBuddy(textEdit);
  // Every tool button gets the same setup here: object name, text, tooltip and the flat auto-raise
  // look. The caller adds any icon afterwards.
  const auto makeButton = [this](const char* name, const QString& text, const QString& tip) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
  };
  previousButton = makeButton("FindPrevious", "&Previous", "Find the previous match (Shift+F3)");
  previousButton->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  previousButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  nextButton = makeButton("FindNext", "&Next", "Find the next match (F3, Enter)");
  nextButton->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  nextButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  matchCaseBox = new QCheckBox("Match &case", this);
  matchCaseBox->setObjectName("MatchCase");
  wholeWordBox = new QCheckBox("&Whole word", this);
  wholeWordBox->setObjectName("WholeWord");
  bothPanesBox = new QCheckBox("&Both panes", this);
  bothPanesBox->setObjectName("BothPanes");
  bothPanesBox->setToolTip("Search the middle and the right pane, one after the other");
  resultLabel = new QLabel(this);
  resultLabel->setObjectName("FindResult");
  // An empty text leaves the close button showing only its icon.
  closeButton = makeButton("CloseFind", QString(), "Close the find bar (Esc)");
  closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);
  row->addWidget(label);
  // Stretch factor 1 on both the text field and the result label splits the spare width between
  // them, so the buttons and boxes keep their natural size.
  row->addWidget(textEdit, 1);
  row->addWidget(previousButton);
  row->addWidget(nextButton);
  row->addWidget(matchCaseBox);
  row->addWidget(wholeWordBox);
  row->addWidget(bothPanesBox);
  row->addWidget(resultLabel, 1);
  row->addWidget(closeButton);

  // Connecting clicked straight to a signal re-emits it, so a button press and the Enter key reach
  // listeners through the same signal.
  connect(nextButton, &QToolButton::clicked, this, &FindBar::findNext);
  connect(previousButton, &QToolButton::clicked, this, &FindBar::findPrevious);
  // Closing goes through hide(), so hideEvent emits closed for the button, for Escape and for any
  // other hide alike.
  connect(closeButton, &QToolButton::clicked, this, &QWidget::hide);
  // Every keystroke and every option toggle emits requestChanged; the both-panes box is not part
  // of request() but still triggers it.
  connect(textEdit, &QLineEdit::textChanged, this, &FindBar::requestChanged);
  for (QCheckBox* box : {matchCaseBox, wholeWordBox, bothPanesBox})
    connect(box, &QCheckBox::toggled, this, &FindBar::requestChanged);
}

FindRequest FindBar::request() const {
  return {textEdit->text(), matchCaseBox->isChecked(), wholeWordBox->isChecked()};
}

bool FindBar::bothPanes() const {
  return bothPanesBox->isChecked();
}

void FindBar::open() {
  show();
  // Focus is given with the shortcut reason, and selecting all lets a new search text replace the
  // old one by typing.
  textEdit->setFocus(Qt::ShortcutFocusReason);
  textEdit->selectAll();
}

void FindBar::setResult(const QString& text, bool error) {
  resultLabel->setText(text);
  // The label's palette starts from the bar's own on each call, so a call without error drops the
  // colour an earlier error set.
  QPalette palette = this->palette();
  // Red that reads on the bar's background, light or dark.
  if (error)
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Window).lightness() < 128
                                               ? QColor(0xFF, 0x70, 0x70)
                                               : QColor(0xC0, 0, 0));
  resultLabel->setPalette(palette);
}

QString FindBar::result() const {
  return resultLabel->text();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the text always searches: Shift+Enter backwards.
  if (watched == textEdit && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (key->modifiers() & Qt::ShiftModifier) {
        emit findPrevious();
      } else {
        emit findNext();
      }
      // Returning true consumes the key, so the line edit never sees Enter.
      return true;
    }
  }
  // Other events, and events of other watched objects, go on to QWidget's handling.
  return QWidget::eventFilter(watched, event);
}

void FindBar::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // closed is emitted after the base handling, whatever caused the hide.
  emit closed();
}

void FindBar::keyPressEvent(QKeyEvent* event) {
  // Escape arrives here only when no child consumed it; hiding the bar then emits closed through
  // hideEvent.
  if (event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace tav
