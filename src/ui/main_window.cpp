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

TParserMain::TParserMain(QWidget* parent) : QMainWindow(parent) {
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

  aboutBox_ = new TQorAboutBox(this);
  findDialog_ = new FindDialog(this);
  connect(findDialog_, &FindDialog::findNext, this, &TParserMain::FindInInfo);
  connect(qApp, &QApplication::focusChanged, this, &TParserMain::updateEditActions);

  // The menu bar sits inside a Qt window; the client area is below it.
  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());

  insertionColour_ = ToColour(FILEInfo->defaultColour());
  doc_ = std::make_unique<Document>(*this);
  BOX_Description->setLines(StartupBanner());
  updateEditActions();
}

TParserMain::~TParserMain() {
  // Focus moves while the children go; the edit actions go with them.
  disconnect(qApp, nullptr, this, nullptr);
  SetCursor(CursorShape::Default);
  doc_.reset();  // releases the tables while the panes still exist
}

void TParserMain::createActions() {
  FileOpen1 = MakeAction(this, "FileOpen1", "&Open", "Open|Open a file", QKeySequence("Ctrl+O"));
  FileOpen1->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  FileNew1 = MakeAction(this, "FileNew1", "&New", "New|Create a new file", QKeySequence("Ctrl+N"));
  FileNew1->setEnabled(false);
  FileSave1 = MakeAction(this, "FileSave1", "&Save", "", QKeySequence("Ctrl+S"));
  FileSave1->setEnabled(false);
  FileSaveAs1 = MakeAction(this, "FileSaveAs1", "Save &As...", "");
  FileSaveAs1->setEnabled(false);
  FileExit1 = MakeAction(this, "FileExit1", "E&xit", "Exit|Exit application");
  EditCut1 =
      MakeAction(this, "EditCut1", "Cu&t", "Cut|Cuts the selection and puts it on the Clipboard",
                 QKeySequence("Ctrl+X"));
  EditCopy1 =
      MakeAction(this, "EditCopy1", "&Copy",
                 "Copy|Copies the selection and puts it on the Clipboard", QKeySequence("Ctrl+C"));
  EditPaste1 = MakeAction(this, "EditPaste1", "&Paste", "Paste|Inserts Clipboard contents",
                          QKeySequence("Ctrl+V"));
  EditPaste1->setEnabled(false);
  EditSelectAll1 =
      MakeAction(this, "EditSelectAll1", "Select &All",
                 "Select All|Selects the whole text of the pane", QKeySequence("Ctrl+A"));
  Find1 = MakeAction(this, "Find1", "&Find", "Find|Finds text in the information pane",
                     QKeySequence("Ctrl+F"));
  Find1->setEnabled(false);
  Reload1 = MakeAction(this, "Reload1", "&Reload", "Reload File", QKeySequence("Ctrl+R"));
  Reload1->setEnabled(false);
  HelpAbout1 = MakeAction(this, "HelpAbout1", "&About...", "", QKeySequence("Alt+A"));

  connect(FileOpen1, &QAction::triggered, this, &TParserMain::FileOpen1Execute);
  connect(FileExit1, &QAction::triggered, this, &QWidget::close);
  connect(EditCut1, &QAction::triggered, this, [] {
    if (QLineEdit* edit = FocusedEdit()) edit->cut();
  });
  connect(EditCopy1, &QAction::triggered, this, [] {
    if (LineView* view = FocusedView()) {
      view->copy();
    } else if (QLineEdit* edit = FocusedEdit()) {
      edit->copy();
    }
  });
  connect(EditSelectAll1, &QAction::triggered, this, [] {
    if (LineView* view = FocusedView()) {
      view->selectAll();
    } else if (QLineEdit* edit = FocusedEdit()) {
      edit->selectAll();
    }
  });
  connect(Find1, &QAction::triggered, this, &TParserMain::ShowFindDialog);
  connect(Reload1, &QAction::triggered, this, &TParserMain::Reload1Click);
  connect(HelpAbout1, &QAction::triggered, this, &TParserMain::HelpAbout1Execute);

  QMenuBar* menu = menuBar();
  menu->setObjectName("MainMenu1");
  QMenu* file = menu->addMenu("&File");
  file->setObjectName("File1");
  file->addActions({FileOpen1, FileNew1, FileSave1, FileSaveAs1});
  file->addSeparator();
  file->addAction(FileExit1);
  QMenu* edit = menu->addMenu("&Edit");
  edit->setObjectName("Edit1");
  edit->addActions({EditCut1, EditCopy1, EditPaste1, EditSelectAll1});
  edit->addSeparator();
  edit->addAction(Find1);
  menu->addAction(Reload1);
  QMenu* help = menu->addMenu("&Help");
  help->setObjectName("Help1");
  help->addAction(HelpAbout1);
}

void TParserMain::createToolBar() {
  QToolBar* bar = addToolBar("ToolBar1");
  bar->setObjectName("ToolBar1");
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setFixedHeight(30);
  bar->setIconSize(QSize(16, 16));

  auto* open = new QToolButton(bar);
  open->setObjectName("ToolButton1");
  open->setDefaultAction(FileOpen1);
  bar->addWidget(open);
  bar->addWidget(Spacer("ToolButton3", 8));
  // Its own button, not the menu's action: the menu bar shows the action's
  // text, the toolbar an icon and the caption.
  ToolButton4 = new QToolButton(bar);
  ToolButton4->setObjectName("ToolButton4");
  ToolButton4->setText("Reload");
  ToolButton4->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  ToolButton4->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ToolButton4->setEnabled(false);
  SetHint(ToolButton4, "Reload File");
  connect(ToolButton4, &QToolButton::clicked, this, &TParserMain::Reload1Click);
  bar->addWidget(ToolButton4);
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
    connect(edit, &QLineEdit::selectionChanged, this, &TParserMain::updateEditActions);
    return edit;
  };
  auto* offsetLabel = new QLabel("Offset   0x", bar);
  offsetLabel->setObjectName("Label2");
  bar->addWidget(offsetLabel);
  // Any offset of a file of any size: up to 16 hexadecimal digits.
  OffsetEdit = makeEdit("OffsetEdit", kOffsetEditDigits, "Starting point to read memory");
  bar->addWidget(OffsetEdit);
  auto* sizeLabel = new QLabel("  Size   0x", bar);
  sizeLabel->setObjectName("Label1");
  bar->addWidget(sizeLabel);
  SizeEdit = makeEdit("SizeEdit", 6, "The size of the memory load");
  bar->addWidget(SizeEdit);
  Button1 = new QPushButton("Read Memory", bar);
  Button1->setObjectName("Button1");
  bar->addWidget(Button1);
  connect(Button1, &QPushButton::clicked, this, &TParserMain::ReadMemoryClick);
}

void TParserMain::createPanes() {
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
  connect(treeView_, &NodeTreeView::currentNodeChanged, this, &TParserMain::TreeView1Change);
  connect(treeView_, &QAbstractItemView::clicked, this, &TParserMain::TreeView1Click);

  BOX_Description = new LineView(splitter_);
  BOX_Description->setObjectName("BOX_Description");
  BOX_Description->setFont(font);
  FILEInfo = new LineView(splitter_);
  FILEInfo->setObjectName("FILEInfo");
  FILEInfo->setFont(font);
  SetHint(FILEInfo, "The selected node's information is displayed.");
  for (LineView* view : {BOX_Description, FILEInfo})
    connect(view, &LineView::selectionChanged, this, &TParserMain::updateEditActions);

  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  splitter_->setStretchFactor(2, 0);
  const int handles = 2 * splitter_->handleWidth();
  splitter_->setSizes({kTreeWidth, kClientWidth - kTreeWidth - kInfoWidth - handles, kInfoWidth});
}

// ---- Toolkit: tree ----

void TParserMain::TreeClear() {
  const QSignalBlocker blocker(treeView_);
  treeModel_->setTree(nullptr);
}

void TParserMain::TreeSetNodes(const NodeTree& tree) {
  const QSignalBlocker blocker(treeView_);
  treeModel_->setTree(&tree);
}

void TParserMain::TreeExpandAll() {
  treeView_->expandAll();
}

int TParserMain::TreeNodeCount() const {
  return treeModel_->nodeCount();
}

void TParserMain::TreeSelect(int absoluteIndex) {
  // The core runs the selection handling itself after selecting.
  const QSignalBlocker blocker(treeView_);
  const QModelIndex index = treeModel_->indexOf(absoluteIndex);
  treeView_->setCurrentIndex(index);
  if (index.isValid()) treeView_->scrollTo(index);
}

int TParserMain::TreeSelectedIndex() const {
  return treeView_->currentNode();
}

std::string TParserMain::TreeNodeText(int absoluteIndex) const {
  return treeModel_->label(absoluteIndex);
}

// ---- Toolkit: panes, edits, status ----

void TParserMain::DescriptionClear() {
  BOX_Description->clear();
}

void TParserMain::DescriptionSetLines(LineBuffer& lines) {
  BOX_Description->takeLines(lines);
}

void TParserMain::InfoClear() {
  FILEInfo->clear();
}

void TParserMain::InfoSetLines(LineBuffer& lines) {
  FILEInfo->takeLines(lines);
}

void TParserMain::InfoAppendLine(std::string_view line) {
  FILEInfo->appendLine(line, ToQColor(insertionColour_));
}

Colour TParserMain::InfoInsertionColour() const {
  return insertionColour_;
}

void TParserMain::SetInfoInsertionColour(Colour colour) {
  insertionColour_ = colour;
}

std::string TParserMain::OffsetEditText() const {
  return OffsetEdit->text().toStdString();
}

void TParserMain::SetOffsetEditText(std::string_view text) {
  OffsetEdit->setText(FromUtf8(text));
}

std::string TParserMain::SizeEditText() const {
  return SizeEdit->text().toStdString();
}

void TParserMain::SetSizeEditText(std::string_view text) {
  SizeEdit->setText(FromUtf8(text));
}

void TParserMain::SetStatusText(std::string_view text) {
  statusPanel_->setText(FromUtf8(text));
  statusBar()->clearMessage();  // a hint shown at the moment must not hide it
}

QString TParserMain::StatusText() const {
  return statusPanel_->text();
}

void TParserMain::SetCaption(std::string_view text) {
  setWindowTitle(FromUtf8(text));
}

void TParserMain::SetReloadEnabled(bool enabled) {
  Reload1->setEnabled(enabled);
  ToolButton4->setEnabled(enabled);
  Find1->setEnabled(enabled);
}

CursorShape TParserMain::Cursor() const {
  return waitCursor_ ? CursorShape::Wait : CursorShape::Default;
}

void TParserMain::SetCursor(CursorShape shape) {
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

void TParserMain::TreeView1Change() {
  changedByPress_ = true;
  showNode(*doc_);
}

void TParserMain::TreeView1Click() {
  // The change event of this click has shown the node already; a click on
  // the node that was selected shows it again (after a Read Memory).
  if (changedByPress_) {
    changedByPress_ = false;
    return;
  }
  showNode(*doc_);
}

bool TParserMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == treeView_->viewport() && event->type() == QEvent::MouseButtonPress)
    changedByPress_ = false;
  return QMainWindow::eventFilter(watched, event);
}

void TParserMain::FileOpen1Execute() {
  const QString name = QFileDialog::getOpenFileName(
      this, "Open", QFile::decodeName(doc_->file.filePath.c_str()), "All Files (*)");
  if (name.isEmpty()) return;
  OpenFile(*doc_, QFile::encodeName(name).toStdString());
}

void TParserMain::Reload1Click() {
  LoadFile(*doc_);
}

void TParserMain::ReadMemoryClick() {
  if (const auto message = RunReadMemory(*doc_)) showError(FromUtf8(*message));
}

void TParserMain::showError(const QString& message) {
  QMessageBox box(QMessageBox::Critical, "Tavrelin", message, QMessageBox::Ok, this);
  box.setObjectName("ErrorMessage");
  box.exec();
}

void TParserMain::HelpAbout1Execute() {
  aboutBox_->Version_Label->setText(QString("Ver. ") + QString::fromUtf8(kVersionText));
  aboutBox_->exec();
}

void TParserMain::ShowFindDialog() {
  findDialog_->show();
  findDialog_->raise();
  findDialog_->activateWindow();
  findDialog_->FindText->setFocus();
  findDialog_->FindText->selectAll();
}

void TParserMain::FindInInfo(const FindRequest& request) {
  const qsizetype firstLine = FILEInfo->lineCount() > 0 ? FILEInfo->lineText(0).size() : 0;
  const TextSelection next =
      FindInText(FILEInfo->text(), firstLine,
                 {FILEInfo->selectionStart(), FILEInfo->selectionLength()}, request);
  FILEInfo->setSelection(next.start, next.length);
}

void TParserMain::TakeDroppedFile(const QMimeData& drop) {
  const QList<QUrl> urls = drop.urls();
  if (urls.size() != 1) return;
  doc_->openDialogName = QFile::encodeName(urls.front().toLocalFile()).toStdString();
}

void TParserMain::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TParserMain::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasUrls()) return;
  TakeDroppedFile(*event->mimeData());
  event->acceptProposedAction();
  LoadFile(*doc_);
}

void TParserMain::updateEditActions() {
  LineView* view = FocusedView();
  QLineEdit* edit = view ? nullptr : FocusedEdit();
  EditCopy1->setEnabled(view ? view->hasSelection() : edit && edit->hasSelectedText());
  EditCut1->setEnabled(edit && !edit->isReadOnly() && edit->hasSelectedText());
  EditSelectAll1->setEnabled(view || edit);
}

}  // namespace tav
