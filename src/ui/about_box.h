// The about box: the program's pictures, name and version.
#pragma once

#include <QDialog>

class QLabel;

namespace tav {

class AboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit AboutBox(QWidget* parent = nullptr);

  QLabel* versionLabel;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace tav
