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
  setModal(false);

  auto* label = new QLabel("Fi&nd what:", this);
  FindText = new QLineEdit(this);
  FindText->setObjectName("FindText");
  label->setBuddy(FindText);
  MatchCase = new QCheckBox("Match &case", this);
  MatchCase->setObjectName("MatchCase");
  WholeWord = new QCheckBox("Match &whole word only", this);
  WholeWord->setObjectName("WholeWord");
  FindNext = new QPushButton("&Find Next", this);
  FindNext->setObjectName("FindNext");
  FindNext->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("CancelButton");

  auto* grid = new QGridLayout(this);
  grid->addWidget(label, 0, 0);
  grid->addWidget(FindText, 0, 1);
  grid->addWidget(FindNext, 0, 2);
  grid->addWidget(WholeWord, 1, 0, 1, 2);
  grid->addWidget(cancel, 1, 2);
  grid->addWidget(MatchCase, 2, 0, 1, 2);

  connect(FindNext, &QPushButton::clicked, this, [this] { emit findNext(request()); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
}

FindRequest FindDialog::request() const {
  return {FindText->text(), MatchCase->isChecked(), WholeWord->isChecked()};
}

}  // namespace tav
