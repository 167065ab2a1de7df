/*
 * Lays out a non-modal dialog with the search text, match-case and whole-word boxes, a default
 * Find Next button and Cancel. Find Next emits findNext carrying a snapshot of the current
 * request; Cancel only hides the dialog, keeping its contents for the next showing.
 */
#include "ui/find_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tav {

FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("FindDialog1");
  setWindowTitle("Find");
  // Non-modal, so the windows behind stay usable while the dialog is open.
  setModal(false);

  auto* label = new QLabel("Fi&nd what:", this);
  textEdit = new QLineEdit(this);
  textEdit->setObjectName("FindText");
  label->setBuddy(textEdit);
  matchCaseBox = new QCheckBox("Match &case", this);
  matchCaseBox->setObjectName("MatchCase");
  wholeWordBox = new QCheckBox("Match &whole word only", this);
  wholeWordBox->setObjectName("WholeWord");
  findNextButton = new QPushButton("&Find Next", this);
  findNextButton->setObjectName("FindNext");
  // As the default button, Find Next is pressed by Enter anywhere in the dialog.
  findNextButton->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("CancelButton");

  auto* grid = new QGridLayout(this);
  grid->addWidget(label, 0, 0);
  grid->addWidget(textEdit, 0, 1);
  grid->addWidget(findNextButton, 0, 2);
  // Row and column spans let the check boxes run under both the label and the text field.
  grid->addWidget(wholeWordBox, 1, 0, 1, 2);
  grid->addWidget(cancel, 1, 2);
  grid->addWidget(matchCaseBox, 2, 0, 1, 2);

  // The request is read at click time, so the signal carries the values the boxes hold at that
  // moment.
  connect(findNextButton, &QPushButton::clicked, this, [this] { emit findNext(request()); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
}

FindRequest FindDialog::request() const {
  return {textEdit->text(), matchCaseBox->isChecked(), wholeWordBox->isChecked()};
}

}  // namespace tav
