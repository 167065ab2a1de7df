#include "ui/main_window.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "core/hexdump.h"
#include "ui/about_box.h"
#include "ui/banner.h"
#include "ui/find_dialog.h"
#include "ui/hex_key.h"
#include "ui/line_view.h"
#include "ui/node_tree_model.h"
#include "ui/node_tree_view.h"

namespace tav {
namespace {

constexpr int kClientWidth = 1001;
constexpr int kClientHeight = 564;
constexpr int kTreeWidth = 215;
constexpr int kInfoWidth = 483;
constexpr int kPanePixelSize = 12;

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor ToQColor(Colour colour) {
  return QColor::fromRgb(0xFF000000u | colour);
}
Colour ToColour(const QColor& colour) {
  return colour.rgb() & 0xFFFFFFu;
}

// "Short|Long": the short part is the tooltip, the long part goes to the
// status bar; a hint without "|" is both.
template <typename Target>
void SetHint(Target* target, const QString& hint) {
  const qsizetype bar = hint.indexOf(u'|');
  target->setToolTip(bar < 0 ? hint : hint.left(bar));
  target->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

QAction* MakeAction(QObject* parent, const char* name, const QString& text, const QString& hint,
                    const QKeySequence& shortcut = {}) {
  auto* action = new QAction(text, parent);
  action->setObjectName(name);
  action->setShortcut(shortcut);
  if (!hint.isEmpty()) SetHint(action, hint);
  return action;
}

QWidget* Spacer(const char* name, int width) {
  auto* spacer = new QWidget;
  spacer->setObjectName(name);
  spacer->setFixedWidth(width);
  return spacer;
}

// The pane showing the focus, when the focus is in one.
LineView* FocusedView() {
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (auto* view = qobject_cast<LineView*>(w)) return view;
  return nullptr;
}

QLineEdit* FocusedEdit() {
  return qobject_cast<QLineEdit*>(QApplication::focusWidget());
}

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

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName("TParserMain");
  setWindowTitle(QString::fromUtf8(kCaptionPrefix) + QString::fromUtf8(kVersionText));
  setAcceptDrops(true);
  setContextMenuPolicy(Qt::PreventContextMenu);  // no toolbar hiding menu
  createActions();
  createToolBar();
  createPanes();

  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar");
  // Tooltip only: as a status tip it would hide the status it explains.
  bar->setToolTip("Processing status bar to display the results...");
  statusPanel_ = new QLabel(bar);
  statusPanel_->setObjectName("StatusPanel");
  bar->addWidget(statusPanel_, 1);

  aboutBox_ = new AboutBox(this);
  findDialog_ = new FindDialog(this);
  connect(findDialog_, &FindDialog::findNext, this, &MainWindow::FindInInfo);
  connect(qApp, &QApplication::focusChanged, this, &MainWindow::updateEditActions);

  // The menu bar sits inside a Qt window; the client area is below it.
  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());

  insertionColour_ = ToColour(infoPane_->defaultColour());
  doc_ = std::make_unique<Document>(*this);
  descriptionPane_->setLines(StartupBanner());
  updateEditActions();
}

MainWindow::~MainWindow() {
  // Focus moves while the children go; the edit actions go with them.
  disconnect(qApp, nullptr, this, nullptr);
  SetCursor(CursorShape::Default);
  doc_.reset();  // releases the tables while the panes still exist
}

void MainWindow::createActions() {
  openAction_ = MakeAction(this, "FileOpen1", "&Open", "Open|Open a file", QKeySequence("Ctrl+O"));
  openAction_->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  newAction_ =
      MakeAction(this, "FileNew1", "&New", "New|Create a new file", QKeySequence("Ctrl+N"));
  newAction_->setEnabled(false);
  saveAction_ = MakeAction(this, "FileSave1", "&Save", "", QKeySequence("Ctrl+S"));
  saveAction_->setEnabled(false);
  saveAsAction_ = MakeAction(this, "FileSaveAs1", "Save &As...", "");
  saveAsAction_->setEnabled(false);
  exitAction_ = MakeAction(this, "FileExit1", "E&xit", "Exit|Exit application");
  cutAction_ =
      MakeAction(this, "EditCut1", "Cu&t", "Cut|Cuts the selection and puts it on the Clipboard",
                 QKeySequence("Ctrl+X"));
  copyAction_ =
      MakeAction(this, "EditCopy1", "&Copy",
                 "Copy|Copies the selection and puts it on the Clipboard", QKeySequence("Ctrl+C"));
  pasteAction_ = MakeAction(this, "EditPaste1", "&Paste", "Paste|Inserts Clipboard contents",
                            QKeySequence("Ctrl+V"));
  pasteAction_->setEnabled(false);
  selectAllAction_ =
      MakeAction(this, "EditSelectAll1", "Select &All",
                 "Select All|Selects the whole text of the pane", QKeySequence("Ctrl+A"));
  findAction_ = MakeAction(this, "Find1", "&Find", "Find|Finds text in the information pane",
                           QKeySequence("Ctrl+F"));
  findAction_->setEnabled(false);
  reloadAction_ = MakeAction(this, "Reload1", "&Reload", "Reload File", QKeySequence("Ctrl+R"));
  reloadAction_->setEnabled(false);
  aboutAction_ = MakeAction(this, "HelpAbout1", "&About...", "", QKeySequence("Alt+A"));

  connect(openAction_, &QAction::triggered, this, &MainWindow::OpenChosenFile);
  connect(exitAction_, &QAction::triggered, this, &QWidget::close);
  connect(cutAction_, &QAction::triggered, this, [] {
    if (QLineEdit* edit = FocusedEdit()) edit->cut();
  });
  connect(copyAction_, &QAction::triggered, this, [] {
    if (LineView* view = FocusedView()) {
      view->copy();
    } else if (QLineEdit* edit = FocusedEdit()) {
      edit->copy();
    }
  });
  connect(selectAllAction_, &QAction::triggered, this, [] {
    if (LineView* view = FocusedView()) {
      view->selectAll();
    } else if (QLineEdit* edit = FocusedEdit()) {
      edit->selectAll();
    }
  });
  connect(findAction_, &QAction::triggered, this, &MainWindow::ShowFindDialog);
  connect(reloadAction_, &QAction::triggered, this, &MainWindow::ReloadFile);
  connect(aboutAction_, &QAction::triggered, this, &MainWindow::ShowAbout);

  QMenuBar* menu = menuBar();
  menu->setObjectName("MainMenu1");
  QMenu* file = menu->addMenu("&File");
  file->setObjectName("File1");
  file->addActions({openAction_, newAction_, saveAction_, saveAsAction_});
  file->addSeparator();
  file->addAction(exitAction_);
  QMenu* edit = menu->addMenu("&Edit");
  edit->setObjectName("Edit1");
  edit->addActions({cutAction_, copyAction_, pasteAction_, selectAllAction_});
  edit->addSeparator();
  edit->addAction(findAction_);
  menu->addAction(reloadAction_);
  QMenu* help = menu->addMenu("&Help");
  help->setObjectName("Help1");
  help->addAction(aboutAction_);
}

void MainWindow::createToolBar() {
  QToolBar* bar = addToolBar("ToolBar1");
  bar->setObjectName("ToolBar1");
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setFixedHeight(30);
  bar->setIconSize(QSize(16, 16));

  auto* open = new QToolButton(bar);
  open->setObjectName("ToolButton1");
  open->setDefaultAction(openAction_);
  bar->addWidget(open);
  bar->addWidget(Spacer("ToolButton3", 8));
  // Its own button, not the menu's action: the menu bar shows the action's
  // text, the toolbar an icon and the caption.
  reloadButton_ = new QToolButton(bar);
  reloadButton_->setObjectName("ToolButton4");
  reloadButton_->setText("Reload");
  reloadButton_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  reloadButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  reloadButton_->setEnabled(false);
  SetHint(reloadButton_, "Reload File");
  connect(reloadButton_, &QToolButton::clicked, this, &MainWindow::ReloadFile);
  bar->addWidget(reloadButton_);
  bar->addWidget(Spacer("ToolButton2", 157));

  auto* hexKeys = new HexKeyFilter(this);
  const auto makeEdit = [&](const char* name, int maxLength, const QString& hint) {
    auto* edit = new QLineEdit("0", bar);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(u'D') * (maxLength + 2));
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);  // typed keys only
    edit->setAcceptDrops(false);                           // drops open files
    edit->installEventFilter(hexKeys);
    SetHint(edit, hint);
    connect(edit, &QLineEdit::selectionChanged, this, &MainWindow::updateEditActions);
    return edit;
  };
  auto* offsetLabel = new QLabel("Offset   0x", bar);
  offsetLabel->setObjectName("Label2");
  bar->addWidget(offsetLabel);
  // Any offset of a file of any size: up to 16 hexadecimal digits.
  offsetEdit_ = makeEdit("OffsetEdit", kOffsetEditDigits, "Starting point to read memory");
  bar->addWidget(offsetEdit_);
  auto* sizeLabel = new QLabel("  Size   0x", bar);
  sizeLabel->setObjectName("Label1");
  bar->addWidget(sizeLabel);
  sizeEdit_ = makeEdit("SizeEdit", 6, "The size of the memory load");
  bar->addWidget(sizeEdit_);
  readMemoryButton_ = new QPushButton("Read Memory", bar);
  readMemoryButton_->setObjectName("Button1");
  bar->addWidget(readMemoryButton_);
  connect(readMemoryButton_, &QPushButton::clicked, this, &MainWindow::ReadMemoryClick);
}

void MainWindow::createPanes() {
  auto* panel = new QWidget(this);
  panel->setObjectName("Panel1");
  auto* layout = new QHBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  splitter_ = new QSplitter(Qt::Horizontal, panel);
  splitter_->setObjectName("Splitter1");
  splitter_->setChildrenCollapsible(false);
  layout->addWidget(splitter_);
  setCentralWidget(panel);

  const QFont font = PaneFont();
  // The tree reads the loaded file's NodeTree through the model; the view
  // lays out and paints only the rows in view.
  treeModel_ = new NodeTreeModel(this);
  treeView_ = new NodeTreeView(splitter_);
  treeView_->setObjectName("TreeView1");
  treeView_->setModel(treeModel_);
  treeView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  treeView_->setFont(font);
  SetHint(treeView_, "The selected node from the tree to display the information.");
  treeView_->viewport()->installEventFilter(this);
  connect(treeView_, &NodeTreeView::currentNodeChanged, this, &MainWindow::showChangedNode);
  connect(treeView_, &QAbstractItemView::clicked, this, &MainWindow::showClickedNode);

  descriptionPane_ = new LineView(splitter_);
  descriptionPane_->setObjectName("BOX_Description");
  descriptionPane_->setFont(font);
  infoPane_ = new LineView(splitter_);
  infoPane_->setObjectName("FILEInfo");
  infoPane_->setFont(font);
  SetHint(infoPane_, "The selected node's information is displayed.");
  for (LineView* view : {descriptionPane_, infoPane_})
    connect(view, &LineView::selectionChanged, this, &MainWindow::updateEditActions);
  connect(infoPane_, &LineView::lineClicked, this, &MainWindow::showProblemNode);

  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  splitter_->setStretchFactor(2, 0);
  const int handles = 2 * splitter_->handleWidth();
  splitter_->setSizes({kTreeWidth, kClientWidth - kTreeWidth - kInfoWidth - handles, kInfoWidth});
}

// A click on a problem line of the root's summary selects the problem's node.
void MainWindow::showProblemNode(qsizetype line) {
  if (TreeSelectedIndex() != 0) return;
  const int node = ProblemNodeAtInfoLine(*doc_, static_cast<int>(line));
  if (node <= 0 || node >= TreeNodeCount()) return;
  TreeSelect(node);
  showNode(*doc_);
}

// ---- Toolkit: tree ----

void MainWindow::TreeClear() {
  const QSignalBlocker blocker(treeView_);
  treeModel_->setTree(nullptr);
}

void MainWindow::TreeSetNodes(const NodeTree& tree) {
  const QSignalBlocker blocker(treeView_);
  treeModel_->setTree(&tree);
}

void MainWindow::TreeExpandAll() {
  treeView_->expandAll();
}

int MainWindow::TreeNodeCount() const {
  return treeModel_->nodeCount();
}

void MainWindow::TreeSelect(int absoluteIndex) {
  // The core runs the selection handling itself after selecting.
  const QSignalBlocker blocker(treeView_);
  const QModelIndex index = treeModel_->indexOf(absoluteIndex);
  treeView_->setCurrentIndex(index);
  if (index.isValid()) treeView_->scrollTo(index);
}

int MainWindow::TreeSelectedIndex() const {
  return treeView_->currentNode();
}

std::string MainWindow::TreeNodeText(int absoluteIndex) const {
  return treeModel_->label(absoluteIndex);
}

// ---- Toolkit: panes, edits, status ----

void MainWindow::DescriptionClear() {
  descriptionPane_->clear();
}

void MainWindow::DescriptionSetLines(LineBuffer& lines) {
  descriptionPane_->takeLines(lines);
}

void MainWindow::InfoClear() {
  infoPane_->clear();
}

void MainWindow::InfoSetLines(LineBuffer& lines) {
  infoPane_->takeLines(lines);
}

void MainWindow::InfoAppendLine(std::string_view line) {
  infoPane_->appendLine(line, ToQColor(insertionColour_));
}

int MainWindow::InfoLineCount() const {
  return static_cast<int>(infoPane_->lineCount());
}

Colour MainWindow::InfoInsertionColour() const {
  return insertionColour_;
}

void MainWindow::SetInfoInsertionColour(Colour colour) {
  insertionColour_ = colour;
}

std::string MainWindow::OffsetEditText() const {
  return offsetEdit_->text().toStdString();
}

void MainWindow::SetOffsetEditText(std::string_view text) {
  offsetEdit_->setText(FromUtf8(text));
}

std::string MainWindow::SizeEditText() const {
  return sizeEdit_->text().toStdString();
}

void MainWindow::SetSizeEditText(std::string_view text) {
  sizeEdit_->setText(FromUtf8(text));
}

void MainWindow::SetStatusText(std::string_view text) {
  statusPanel_->setText(FromUtf8(text));
  statusBar()->clearMessage();  // a hint shown at the moment must not hide it
}

QString MainWindow::StatusText() const {
  return statusPanel_->text();
}

void MainWindow::SetCaption(std::string_view text) {
  setWindowTitle(FromUtf8(text));
}

void MainWindow::SetReloadEnabled(bool enabled) {
  reloadAction_->setEnabled(enabled);
  reloadButton_->setEnabled(enabled);
  findAction_->setEnabled(enabled);
}

CursorShape MainWindow::Cursor() const {
  return waitCursor_ ? CursorShape::Wait : CursorShape::Default;
}

void MainWindow::SetCursor(CursorShape shape) {
  const bool wait = shape == CursorShape::Wait;
  if (wait == waitCursor_) return;
  waitCursor_ = wait;
  if (wait) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

// ---- Events ----

void MainWindow::showChangedNode() {
  changedByPress_ = true;
  showNode(*doc_);
}

void MainWindow::showClickedNode() {
  // The change event of this click has shown the node already; a click on
  // the node that was selected shows it again (after a Read Memory).
  if (changedByPress_) {
    changedByPress_ = false;
    return;
  }
  showNode(*doc_);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == treeView_->viewport() && event->type() == QEvent::MouseButtonPress)
    changedByPress_ = false;
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::OpenChosenFile() {
  const QString name = QFileDialog::getOpenFileName(
      this, "Open", QFile::decodeName(doc_->file.filePath.c_str()), "All Files (*)");
  if (name.isEmpty()) return;
  OpenFile(*doc_, QFile::encodeName(name).toStdString());
}

void MainWindow::ReloadFile() {
  LoadFile(*doc_);
}

void MainWindow::ReadMemoryClick() {
  if (const auto message = RunReadMemory(*doc_)) showError(FromUtf8(*message));
}

void MainWindow::showError(const QString& message) {
  QMessageBox box(QMessageBox::Critical, "Tavrelin", message, QMessageBox::Ok, this);
  box.setObjectName("ErrorMessage");
  box.exec();
}

void MainWindow::ShowAbout() {
  aboutBox_->versionLabel->setText(QString("Ver. ") + QString::fromUtf8(kVersionText));
  aboutBox_->exec();
}

void MainWindow::ShowFindDialog() {
  findDialog_->show();
  findDialog_->raise();
  findDialog_->activateWindow();
  findDialog_->textEdit->setFocus();
  findDialog_->textEdit->selectAll();
}

void MainWindow::FindInInfo(const FindRequest& request) {
  const qsizetype firstLine = infoPane_->lineCount() > 0 ? infoPane_->lineText(0).size() : 0;
  const TextSelection next =
      FindInText(infoPane_->text(), firstLine,
                 {infoPane_->selectionStart(), infoPane_->selectionLength()}, request);
  infoPane_->setSelection(next.start, next.length);
}

void MainWindow::TakeDroppedFile(const QMimeData& drop) {
  const QList<QUrl> urls = drop.urls();
  if (urls.size() != 1) return;
  doc_->openDialogName = QFile::encodeName(urls.front().toLocalFile()).toStdString();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasUrls()) return;
  TakeDroppedFile(*event->mimeData());
  event->acceptProposedAction();
  LoadFile(*doc_);
}

void MainWindow::updateEditActions() {
  LineView* view = FocusedView();
  QLineEdit* edit = view ? nullptr : FocusedEdit();
  copyAction_->setEnabled(view ? view->hasSelection() : edit && edit->hasSelectedText());
  cutAction_->setEnabled(edit && !edit->isReadOnly() && edit->hasSelectedText());
  selectAllAction_->setEnabled(view || edit);
}

}  // namespace tav
