/*
 * Builds a fixed-size about dialog with absolute geometry: a sunken panel holding the program icon
 * at two sizes, the bold name and the version label, with an OK button below that accepts the
 * dialog. Each time the dialog is shown it is centred on its screen.
 */
#include "ui/about_box.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace tav {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("TQorAboutBox");
  setWindowTitle("About");
  setFixedSize(297, 219);
  // Drops the title bar's context help button.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  auto* panel = new QFrame(this);
  panel->setObjectName("Panel1");
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setGeometry(8, 8, 281, 161);

  // One icon from resources, drawn at 114 by 138 and at 48 by 48.
  const QIcon icon(":/tavrelin.svg");
  auto* picture = new QLabel(panel);
  picture->setObjectName("ProgramIcon");
  picture->setGeometry(8, 8, 114, 138);
  picture->setAlignment(Qt::AlignCenter);
  picture->setPixmap(icon.pixmap(QSize(114, 138)));

  auto* smallPicture = new QLabel(panel);
  smallPicture->setObjectName("Image1");
  smallPicture->setGeometry(216, 16, 48, 48);
  smallPicture->setPixmap(icon.pixmap(QSize(48, 48)));

  auto* productName = new QLabel("Tavrelin", panel);
  productName->setObjectName("ProductName");
  QFont bold = productName->font();
  bold.setBold(true);
  // Bold and 1.3 times the panel's font size.
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  productName->setFont(bold);
  productName->setGeometry(136, 72, 136, 24);

  // Only the version label is kept in a member; the other widgets are reached through their
  // parents.
  versionLabel = new QLabel("Ver. 0.5", panel);
  versionLabel->setObjectName("Version_Label");
  versionLabel->setGeometry(136, 104, 136, 20);

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OKButton");
  ok->setDefault(true);
  ok->setGeometry(111, 180, 75, 27);
  // OK closes the dialog with an Accepted result.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred on the screen, not on the main window.
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

}  // namespace tav
