#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "core/hexdump.h"
#include "core/node_info.h"
#include "output/format.h"
#include "ui/about_box.h"
#include "ui/banner.h"
#include "ui/find.h"
#include "ui/find_bar.h"
#include "ui/hex_key.h"
#include "ui/line_view.h"
#include "ui/node_tree_model.h"
#include "ui/node_tree_view.h"

namespace tav {
namespace {

constexpr int kTreeWidth = 215;
constexpr int kInfoWidth = 483;
constexpr int kPanePixelSize = 12;
constexpr int kRecentFiles = 10;
// A node's bytes copied as hexadecimal text: three characters a byte.
constexpr std::uint64_t kMaxHexCopy = 4u << 20;
// Saving more than this shows a progress dialog that can cancel.
constexpr std::uint64_t kProgressFrom = 32u << 20;
// The narrowest the middle and right panes get when the window shrinks.
constexpr int kPaneMinimum = 120;
// The middle pane's share of a small first window: its usual lines.
constexpr int kDescriptionWidth = 300;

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

QString FileName(const std::string& name) {
  return QFile::decodeName(name.c_str());
}

}  // namespace

// The three panes side by side. Width the window gains goes to the right
// pane (the dump) until a whole dump line fits, the rest to the middle
// pane; width it loses comes from the middle pane first.
class PaneSplitter : public QSplitter {
 public:
  using QSplitter::QSplitter;
  int infoPreferred = kInfoWidth;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    const QList<int> before = sizes();
    QSplitter::resizeEvent(event);
    const int delta = event->size().width() - event->oldSize().width();
    if (before.size() != 3 || event->oldSize().width() <= 0 || delta == 0 ||
        std::all_of(before.begin(), before.end(), [](int w) { return w == 0; }))
      return;
    QList<int> after = before;
    if (delta > 0) {
      const int toInfo = std::clamp(infoPreferred - before[2], 0, delta);
      after[2] += toInfo;
      after[1] += delta - toInfo;
    } else {
      int left = -delta;
      for (const int pane : {1, 2, 0}) {
        const int floor = pane == 0 ? 0 : kPaneMinimum;
        const int take = std::clamp(after[pane] - floor, 0, left);
        after[pane] -= take;
        left -= take;
      }
    }
    setSizes(after);
  }
};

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

MainWindow::MainWindow(QWidget* parent, const QString& settingsFile)
    : QMainWindow(parent), settingsFile_(settingsFile) {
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
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    for (QWidget* w = now; w; w = w->parentWidget()) {
      if (w == descriptionPane_ || w == infoPane_) {
        auto* pane = static_cast<LineView*>(w);
        const bool changed = pane != lastPane_;
        lastPane_ = pane;
        if (changed && findBar_->isVisible() && !findBar_->bothPanes()) restartCount();
        break;
      }
    }
    updateEditActions();
  });

  // A toolbar that keeps all its controls, and panes that keep some room.
  setMinimumSize(
      std::max(findChild<QToolBar*>("ToolBar1")->sizeHint().width(), menuBar()->sizeHint().width()),
      menuBar()->sizeHint().height() + 30 + statusBar()->sizeHint().height() + 200);

  insertionColour_ = ToColour(infoPane_->defaultColour());
  defaultInsertionColour_ = insertionColour_;
  doc_ = std::make_unique<Document>(*this);
  descriptionPane_->setLines(StartupBanner());
  treeModel_->setDetails([this](int node) {
    const FileSpan span = NodeBytes(*doc_, node);
    return FormatHexWide(span.offset) + "  " + FormatHexWide(span.size);
  });
  restoreSettings();
  updateEditActions();
  updateNodeActions();
}

MainWindow* MainWindow::OpenInNewWindow(const std::string& file, const QString& settingsFile) {
  int shown = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<MainWindow*>(w) && w->isVisible()) ++shown;
  auto* window = new MainWindow(nullptr, settingsFile);
  window->setAttribute(Qt::WA_DeleteOnClose);
  if (shown > 0) window->move(window->pos() + QPoint(32, 32) * (shown % 8));
  window->show();
  if (!file.empty()) OpenFile(window->document(), file);
  return window;
}

MainWindow::~MainWindow() {
  // Focus moves while the children go; the edit actions go with them.
  disconnect(qApp, nullptr, this, nullptr);
  // The bar and the panes report hiding and clearing while they go.
  disconnect(findBar_, nullptr, this, nullptr);
  for (LineView* view : {descriptionPane_, infoPane_}) disconnect(view, nullptr, this, nullptr);
  if (matchCounter_) matchCounter_->stop();
  SetCursor(CursorShape::Default);
  doc_.reset();  // releases the tables while the panes still exist
}

void MainWindow::createActions() {
  openAction_ = MakeAction(this, "FileOpen1", "&Open", "Open|Open a file", QKeySequence("Ctrl+O"));
  openAction_->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  openNewAction_ = MakeAction(this, "FileOpenNew1", "Open in New &Window...",
                              "Open in New Window|Open a file in a window of its own",
                              QKeySequence("Ctrl+Shift+O"));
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
  findAction_ =
      MakeAction(this, "Find1", "&Find", "Find|Finds text in the panes", QKeySequence("Ctrl+F"));
  findAction_->setEnabled(false);
  findNextAction_ = MakeAction(this, "FindNext1", "Find &Next", "Find Next|Finds the next match",
                               QKeySequence(Qt::Key_F3));
  findNextAction_->setEnabled(false);
  findPreviousAction_ =
      MakeAction(this, "FindPrevious1", "Find Pre&vious", "Find Previous|Finds the previous match",
                 QKeySequence(Qt::SHIFT | Qt::Key_F3));
  findPreviousAction_->setEnabled(false);
  nextOfTypeAction_ = MakeAction(
      this, "NextOfType1", "Next Node of This &Type",
      "Next Node of This Type|Selects the next node of the selected node's type, round the tree",
      QKeySequence("Ctrl+T"));
  previousOfTypeAction_ =
      MakeAction(this, "PreviousOfType1", "Previous Node of This T&ype",
                 "Previous Node of This Type|Selects the previous node of the selected node's type",
                 QKeySequence("Ctrl+Shift+T"));
  reloadAction_ = MakeAction(this, "Reload1", "&Reload", "Reload File", QKeySequence("Ctrl+R"));
  reloadAction_->setEnabled(false);
  aboutAction_ = MakeAction(this, "HelpAbout1", "&About...", "", QKeySequence("Alt+A"));
  detailsAction_ =
      MakeAction(this, "ViewOffsetSize1", "&Offset and Size Column",
                 "Offset and Size Column|Shows each node's offset and size in the tree");
  detailsAction_->setCheckable(true);

  copyOffsetAction_ = MakeAction(this, "CopyOffset1", "Copy &Offset",
                                 "Copy Offset|Copies the node's offset in the file");
  copySizeAction_ = MakeAction(this, "CopySize1", "Copy &Size",
                               "Copy Size|Copies the node's size, header included");
  copyTypeAction_ = MakeAction(this, "CopyType1", "Copy &Type", "Copy Type|Copies the node's type");
  copyPathAction_ = MakeAction(this, "CopyPath1", "Copy &Path",
                               "Copy Path|Copies the node's path of types from the root");
  copyHexAction_ = MakeAction(this, "CopyHex1", "Copy Bytes as &Hex",
                              "Copy Bytes as Hex|Copies the node's bytes as hexadecimal text");
  saveBytesAction_ = MakeAction(this, "SaveBytes1", "Save &Bytes As...",
                                "Save Bytes As|Saves the node's bytes to a file");
  expandBelowAction_ = MakeAction(this, "ExpandBelow1", "&Expand All Below",
                                  "Expand All Below|Expands the node and every node under it");
  collapseBelowAction_ =
      MakeAction(this, "CollapseBelow1", "&Collapse All Below",
                 "Collapse All Below|Collapses the node and every node under it");

  connect(openAction_, &QAction::triggered, this, &MainWindow::OpenChosenFile);
  connect(openNewAction_, &QAction::triggered, this, &MainWindow::OpenChosenFileInNewWindow);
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
  connect(findAction_, &QAction::triggered, this, &MainWindow::ShowFindBar);
  connect(findNextAction_, &QAction::triggered, this, [this] { FindNext(true); });
  connect(findPreviousAction_, &QAction::triggered, this, [this] { FindNext(false); });
  connect(nextOfTypeAction_, &QAction::triggered, this, [this] { SelectNextOfType(true); });
  connect(previousOfTypeAction_, &QAction::triggered, this, [this] { SelectNextOfType(false); });
  connect(reloadAction_, &QAction::triggered, this, &MainWindow::ReloadFile);
  connect(aboutAction_, &QAction::triggered, this, &MainWindow::ShowAbout);
  connect(detailsAction_, &QAction::toggled, this, &MainWindow::SetDetailsShown);
  connect(copyOffsetAction_, &QAction::triggered, this, [this] { CopyNodeText(NodeText::Offset); });
  connect(copySizeAction_, &QAction::triggered, this, [this] { CopyNodeText(NodeText::Size); });
  connect(copyTypeAction_, &QAction::triggered, this, [this] { CopyNodeText(NodeText::Type); });
  connect(copyPathAction_, &QAction::triggered, this, [this] { CopyNodeText(NodeText::Path); });
  connect(copyHexAction_, &QAction::triggered, this, &MainWindow::CopyNodeBytesAsHex);
  connect(saveBytesAction_, &QAction::triggered, this, &MainWindow::SaveNodeBytesAs);
  connect(expandBelowAction_, &QAction::triggered, this, [this] { SetExpandedBelow(true); });
  connect(collapseBelowAction_, &QAction::triggered, this, [this] { SetExpandedBelow(false); });

  QMenuBar* menu = menuBar();
  menu->setObjectName("MainMenu1");
  QMenu* file = menu->addMenu("&File");
  file->setObjectName("File1");
  file->addActions({openAction_, openNewAction_});
  recentMenu_ = file->addMenu("Open &Recent");
  recentMenu_->setObjectName("RecentFiles1");
  connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);
  file->addActions({newAction_, saveAction_, saveAsAction_});
  file->addSeparator();
  file->addAction(exitAction_);
  QMenu* edit = menu->addMenu("&Edit");
  edit->setObjectName("Edit1");
  edit->addActions({cutAction_, copyAction_, pasteAction_, selectAllAction_});
  edit->addSeparator();
  edit->addActions({findAction_, findNextAction_, findPreviousAction_});
  edit->addSeparator();
  edit->addActions({nextOfTypeAction_, previousOfTypeAction_});
  QMenu* view = menu->addMenu("&View");
  view->setObjectName("View1");
  view->addAction(detailsAction_);
  menu->addAction(reloadAction_);
  QMenu* help = menu->addMenu("&Help");
  help->setObjectName("Help1");
  help->addAction(aboutAction_);
  fillRecentMenu();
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
  readMemoryButton_->setEnabled(false);  // until a file is loaded
  bar->addWidget(readMemoryButton_);
  connect(readMemoryButton_, &QPushButton::clicked, this, &MainWindow::ReadMemoryClick);
  // Enter in either edit reads as the button does.
  for (QLineEdit* edit : {offsetEdit_, sizeEdit_})
    connect(edit, &QLineEdit::returnPressed, this, &MainWindow::ReadMemoryClick);
}

void MainWindow::createPanes() {
  auto* panel = new QWidget(this);
  panel->setObjectName("Panel1");
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  splitter_ = new PaneSplitter(Qt::Horizontal, panel);
  splitter_->setObjectName("Splitter1");
  splitter_->setChildrenCollapsible(false);
  layout->addWidget(splitter_, 1);
  // Below the panes, so that it never covers the match it selects.
  findBar_ = new FindBar(panel);
  findBar_->hide();
  layout->addWidget(findBar_);
  matchCounter_ = new MatchCounter(this);
  connect(findBar_, &FindBar::findNext, this, [this] { FindNext(true); });
  connect(findBar_, &FindBar::findPrevious, this, [this] { FindNext(false); });
  connect(findBar_, &FindBar::requestChanged, this, [this] {
    lastHitPane_ = -1;
    restartCount();
  });
  connect(matchCounter_, &MatchCounter::finished, this, &MainWindow::showFindResult);
  // Closed with the focus in it: the focus goes back to the pane searched.
  connect(findBar_, &FindBar::closed, this, [this] {
    matchCounter_->stop();
    if (findBar_->isAncestorOf(QApplication::focusWidget()) || !QApplication::focusWidget())
      (lastFindPane_ ? lastFindPane_ : lastPane_)->setFocus();
  });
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
  treeView_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(treeView_, &QWidget::customContextMenuRequested, this, &MainWindow::showTreeMenu);
  connect(treeView_, &NodeTreeView::currentNodeChanged, this, &MainWindow::showChangedNode);
  connect(treeView_, &NodeTreeView::currentNodeChanged, this, &MainWindow::updateNodeActions);
  connect(treeView_, &QAbstractItemView::clicked, this, &MainWindow::showClickedNode);

  descriptionPane_ = new LineView(splitter_);
  descriptionPane_->setObjectName("BOX_Description");
  descriptionPane_->setFont(font);
  infoPane_ = new LineView(splitter_);
  infoPane_->setObjectName("FILEInfo");
  infoPane_->setFont(font);
  SetHint(infoPane_, "The selected node's information is displayed.");
  lastPane_ = infoPane_;
  for (LineView* view : {descriptionPane_, infoPane_}) {
    connect(view, &LineView::selectionChanged, this, &MainWindow::updateEditActions);
    // A new text counts again (a slice at a time, and only while finding).
    connect(view, &LineView::textChanged, this, [this] {
      lastHitPane_ = -1;
      if (findBar_->isVisible()) restartCount();
    });
  }
  connect(infoPane_, &LineView::lineClicked, this, &MainWindow::showProblemNode);
  // Each value line knows its bytes: the caret on a line marks them in the
  // dump, the caret on a dumped byte selects the line that shows it.
  descriptionPane_->setCaretLineMarked(true);
  connect(descriptionPane_, &LineView::caretMoved, this,
          [this](TextPos caret) { markBytesOfLine(caret.line); });
  connect(infoPane_, &LineView::caretMoved, this, &MainWindow::selectLineOfByte);

  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  splitter_->setStretchFactor(2, 0);
  splitter_->infoPreferred = infoPreferredWidth();
}

int MainWindow::infoPreferredWidth() const {
  // A whole dump line, the margins and the vertical scroll bar.
  const QFontMetricsF metrics(infoPane_->font());
  const qreal text = metrics.horizontalAdvance(u'0') * static_cast<qreal>(kDumpHeaderLine.size());
  const int chrome = 2 * 3 + 2 * infoPane_->frameWidth() +
                     style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, infoPane_) + 4;
  return std::max(kInfoWidth, static_cast<int>(std::ceil(text)) + chrome);
}

void MainWindow::markBytesOfLine(qsizetype line) {
  const ByteRange r = descriptionPane_->lineRange(line);
  const DumpLayout dump = doc_->dump;
  // A dump cut at its largest size marks what it shows of the bytes.
  const FileOffset from = std::max(r.offset, dump.start);
  const FileOffset to = std::min(AddOffset(r.offset, r.size), AddOffset(dump.start, dump.count));
  if (r.empty() || dump.count == 0 || from >= to) {
    infoPane_->clearMarks();
    return;
  }
  const auto first = dump.CellOf(from), last = dump.CellOf(to - 1);
  if (!first || !last) return;
  infoPane_->setMarks(static_cast<qsizetype>(first->line), static_cast<qsizetype>(last->line),
                      [dump, from, to](qsizetype row, std::vector<std::pair<int, int>>& spans) {
                        // The bytes of this line of 16 that lie in the range.
                        const FileOffset rowStart =
                            (dump.start & ~FileOffset{0xF}) + 16 * static_cast<FileOffset>(row - 2);
                        const FileOffset b0 = std::max(from, rowStart);
                        const FileOffset b1 = std::min(to, rowStart + 16);
                        if (b0 >= b1) return;
                        const auto c0 = dump.CellOf(b0), c1 = dump.CellOf(b1 - 1);
                        if (!c0 || !c1) return;
                        spans.push_back({c0->hexColumn, c1->hexColumn + 2});
                        spans.push_back({c0->charColumn, c1->charColumn + 1});
                      });
  infoPane_->revealLine(static_cast<qsizetype>(first->line));
}

void MainWindow::selectLineOfByte(TextPos caret) {
  if (infoPane_->hasSelection()) return;
  const auto byte = doc_->dump.ByteAt(static_cast<std::size_t>(caret.line),
                                      static_cast<int>(caret.column));
  if (!byte) return;
  // The innermost line: the smallest range that holds the byte.
  qsizetype best = -1;
  std::uint64_t bestSize = ~std::uint64_t{0};
  for (qsizetype i = 0; i < descriptionPane_->lineCount(); ++i) {
    const ByteRange r = descriptionPane_->lineRange(i);
    if (!r.empty() && *byte >= r.offset && *byte - r.offset < r.size && r.size < bestSize) {
      best = i;
      bestSize = r.size;
    }
  }
  if (best < 0) return;
  descriptionPane_->selectRange({best, 0}, {best, 0});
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
  infoPane_->appendLine(
      line, insertionColour_ == defaultInsertionColour_ ? QColor() : ToQColor(insertionColour_));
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
  for (QAction* action : {findAction_, findNextAction_, findPreviousAction_})
    action->setEnabled(enabled);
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

void MainWindow::FileLoaded() {
  loaded_ = true;
  readMemoryButton_->setEnabled(true);
  addRecentFile(QFileInfo(FileName(doc_->file.fullName)).absoluteFilePath());
  updateNodeActions();
}

void MainWindow::FileOpenFailed(std::string_view reason) {
  loaded_ = false;
  readMemoryButton_->setEnabled(false);
  // The caption names no file that is not open; the middle pane says why.
  setWindowTitle(QString::fromUtf8(kCaptionPrefix) + QString::fromUtf8(kVersionText));
  const QColor red(Qt::red);
  descriptionPane_->clear();
  descriptionPane_->appendLine("Cannot open " + doc_->file.fullName, red);
  descriptionPane_->appendLine(reason, red);
  updateNodeActions();
}

void MainWindow::OpenChosenFile() {
  const QString name =
      QFileDialog::getOpenFileName(this, "Open", FileName(doc_->file.filePath), "All Files (*)");
  if (name.isEmpty()) return;
  OpenFile(*doc_, QFile::encodeName(name).toStdString());
}

void MainWindow::OpenChosenFileInNewWindow() {
  const QString name = QFileDialog::getOpenFileName(this, "Open in New Window",
                                                    FileName(doc_->file.filePath), "All Files (*)");
  if (name.isEmpty()) return;
  OpenInNewWindow(QFile::encodeName(name).toStdString(), settingsFile_);
}

void MainWindow::ReloadFile() {
  // What the user was looking at, by paths that survive a rewrite of the file.
  const bool keep = loaded_ && doc_->tree.size() > 0;
  NodePath selected;
  std::vector<NodePath> collapsed;
  QPoint treeScroll;
  QPoint descriptionScroll;
  QPoint infoScroll;
  if (keep) {
    selected = PathOf(doc_->tree, treeView_->currentNode());
    for (const int node : treeView_->collapsedNodes())
      collapsed.push_back(PathOf(doc_->tree, node));
    treeScroll = {treeView_->horizontalScrollBar()->value(),
                  treeView_->verticalScrollBar()->value()};
    descriptionScroll = descriptionPane_->scrollPosition();
    infoScroll = infoPane_->scrollPosition();
  }
  LoadFile(*doc_);
  if (!keep || !loaded_) return;
  const NodeTree& tree = doc_->tree;
  for (const NodePath& path : collapsed) {
    const int node = NodeAtPath(tree, path);
    // Only the node itself: where the path ends early, its parent stays open.
    if (node > 0 && PathOf(tree, node) == path) treeView_->collapse(treeModel_->indexOf(node));
  }
  if (const int node = NodeAtPath(tree, selected); node > 0) {
    TreeSelect(node);
    showNode(*doc_);
  }
  treeView_->horizontalScrollBar()->setValue(treeScroll.x());
  treeView_->verticalScrollBar()->setValue(treeScroll.y());
  descriptionPane_->setScrollPosition(descriptionScroll);
  infoPane_->setScrollPosition(infoScroll);
}

void MainWindow::ReadMemoryClick() {
  if (!loaded_) return;
  // An empty edit is named, and takes the focus for typing.
  for (const auto& [edit, what] :
       {std::pair{offsetEdit_, "Offset"}, std::pair{sizeEdit_, "Size"}}) {
    if (edit->text().trimmed().isEmpty()) {
      SetStatusText(std::string(what) + " is empty: type a hexadecimal number");
      edit->setFocus();
      return;
    }
  }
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

// ---- Find ----

void MainWindow::ShowFindBar() {
  const bool wasVisible = findBar_->isVisible();
  // A word selected in a pane is the text to find.
  if (LineView* view = FocusedView(); view && view->hasSelection()) {
    const QString selected = view->selectedText();
    if (!selected.contains(u'\n') && selected.size() <= 200) findBar_->textEdit->setText(selected);
  }
  findBar_->open();
  if (!wasVisible) restartCount();
}

std::vector<LineView*> MainWindow::findViews() const {
  if (findBar_->bothPanes()) return {descriptionPane_, infoPane_};
  return {lastPane_ ? lastPane_ : infoPane_};
}

void MainWindow::restartCount() {
  if (!findBar_->isVisible()) {
    matchCounter_->stop();
    return;
  }
  std::vector<FindPane> panes;
  for (LineView* view : findViews()) panes.push_back(PaneForFind(view, view == infoPane_));
  findBar_->setResult(findBar_->request().text.isEmpty() ? QString() : QString("Counting..."));
  matchCounter_->start(panes, findBar_->request());
}

void MainWindow::showFindResult() {
  const FindRequest request = findBar_->request();
  if (request.text.isEmpty()) {
    findBar_->setResult({});
    return;
  }
  if (!matchCounter_->done()) return;  // shown when the count is done
  const qsizetype total = matchCounter_->total();
  if (total == 0) {
    findBar_->setResult("Not found", true);
    return;
  }
  const QString of = total == 1 ? QString("1 match") : QString("%L1 matches").arg(total);
  if (lastHitPane_ < 0) {
    findBar_->setResult(of);
    return;
  }
  QString text =
      QString("%L1 of %L2").arg(matchCounter_->ordinal(lastHitPane_, lastHitAt_)).arg(total);
  if (lastHitWrapped_) text += ", wrapped round";
  findBar_->setResult(text);
}

void MainWindow::FindNext(bool forward) {
  const FindRequest request = findBar_->request();
  if (request.text.isEmpty()) {
    ShowFindBar();
    return;
  }
  if (!findBar_->isVisible()) {
    // F3 after the bar was closed: the same text again, the bar shown for
    // the result.
    findBar_->show();
    restartCount();
  }
  const std::vector<LineView*> views = findViews();
  std::vector<FindPane> panes;
  for (LineView* view : views) panes.push_back(PaneForFind(view, view == infoPane_));
  // From the pane of the last match when it is searched, else the first.
  int pane = 0;
  for (std::size_t i = 0; i < views.size(); ++i)
    if (views[i] == lastFindPane_ && lastFindPane_->hasSelection()) pane = static_cast<int>(i);
  LineView* view = views[static_cast<std::size_t>(pane)];
  TextPos from = view->selectionFrom();
  // Forward from one past the start of the current match.
  if (forward && view->hasSelection()) ++from.column;
  const FindHit hit = FindAcross(panes, pane, from, forward, request);
  if (hit.pane < 0) {
    lastHitPane_ = -1;
    findBar_->setResult("Not found", true);
    return;
  }
  LineView* target = views[static_cast<std::size_t>(hit.pane)];
  // One match selected at a time: the one left in the other pane becomes a caret.
  if (lastFindPane_ && lastFindPane_ != target && lastFindPane_->hasSelection()) {
    const TextPos at = lastFindPane_->selectionFrom();
    lastFindPane_->selectRange(at, at);
  }
  target->selectRange(hit.at, {hit.at.line, hit.at.column + hit.length});
  lastFindPane_ = target;
  lastHitPane_ = hit.pane;
  lastHitAt_ = hit.at;
  lastHitWrapped_ = hit.wrapped;
  if (matchCounter_->done()) {
    showFindResult();
  } else {
    findBar_->setResult(hit.wrapped ? "Wrapped round; counting..." : "Counting...");
  }
}

// ---- Tree nodes ----

void MainWindow::SelectNextOfType(bool forward) {
  const int node = NextNodeOfType(doc_->tree, treeView_->currentNode(), forward);
  if (node <= 0) return;
  const QModelIndex index = treeModel_->indexOf(node);
  treeView_->scrollTo(index);  // opens collapsed ancestors
  treeView_->setCurrentIndex(index);
}

void MainWindow::SetDetailsShown(bool shown) {
  treeView_->setDetailsShown(shown);
  if (detailsAction_->isChecked() != shown) detailsAction_->setChecked(shown);
  if (!shown || !isVisible()) return;
  // The tree pane widens to show the new column, up to half the window,
  // taking from the middle pane first.
  QList<int> sizes = splitter_->sizes();
  const int chrome = treeView_->width() - treeView_->viewport()->width();
  int grow = std::min(treeView_->contentWidth() + chrome, width() / 2) - sizes[0];
  for (const int pane : {1, 2}) {
    const int take = std::clamp(sizes[pane] - kPaneMinimum, 0, std::max(grow, 0));
    sizes[pane] -= take;
    sizes[0] += take;
    grow -= take;
  }
  splitter_->setSizes(sizes);
}

void MainWindow::updateNodeActions() {
  const int node = treeView_->currentNode();
  const bool any = loaded_ && node >= 0;
  const FileSpan span = any ? NodeBytes(*doc_, node) : FileSpan{};
  for (QAction* action : {copyOffsetAction_, copySizeAction_, saveBytesAction_})
    action->setEnabled(any);
  for (QAction* action :
       {copyTypeAction_, copyPathAction_, nextOfTypeAction_, previousOfTypeAction_})
    action->setEnabled(any && node > 0);
  copyHexAction_->setEnabled(any && span.size <= kMaxHexCopy);
  copyHexAction_->setText(span.size <= kMaxHexCopy ? QString("Copy Bytes as &Hex")
                                                   : QString("Copy Bytes as &Hex (up to 4 MiB)"));
  const bool children = any && treeModel_->childCount(node) > 0;
  expandBelowAction_->setEnabled(children);
  collapseBelowAction_->setEnabled(children);
}

void MainWindow::showTreeMenu(const QPoint& pos) {
  const QModelIndex index = treeView_->indexAt(pos);
  if (!index.isValid()) return;
  // The node under the pointer is the one the menu acts on: select it first.
  if (NodeTreeModel::nodeOf(index) != treeView_->currentNode()) treeView_->setCurrentIndex(index);
  updateNodeActions();
  QMenu menu(this);
  menu.setObjectName("TreeMenu");
  menu.addActions({copyOffsetAction_, copySizeAction_, copyTypeAction_, copyPathAction_});
  menu.addSeparator();
  menu.addActions({copyHexAction_, saveBytesAction_});
  menu.addSeparator();
  menu.addActions({nextOfTypeAction_, previousOfTypeAction_});
  menu.addSeparator();
  menu.addActions({expandBelowAction_, collapseBelowAction_});
  menu.exec(treeView_->viewport()->mapToGlobal(pos));
}

void MainWindow::CopyNodeText(NodeText what) {
  const int node = treeView_->currentNode();
  if (!loaded_ || node < 0) return;
  const FileSpan span = NodeBytes(*doc_, node);
  std::string text;
  switch (what) {
    case NodeText::Offset:
      text = FormatHexWide(span.offset);
      break;
    case NodeText::Size:
      text = FormatHexWide(span.size);
      break;
    case NodeText::Type:
      text = node > 0 ? doc_->tree.label(node) : std::string();
      break;
    case NodeText::Path:
      text = PathText(PathOf(doc_->tree, node));
      break;
  }
  if (!text.empty()) QApplication::clipboard()->setText(FromUtf8(text));
}

void MainWindow::CopyNodeBytesAsHex() {
  const int node = treeView_->currentNode();
  if (!loaded_ || node < 0) return;
  const FileSpan span = NodeBytes(*doc_, node);
  if (span.size > kMaxHexCopy) return;
  std::string hex;
  std::uint64_t done = 0;
  const std::string error = ReadFileSpan(doc_->file.fullName, span, [&](auto bytes) {
    AppendHexBytes(hex, bytes, done);
    done += bytes.size();
    return true;
  });
  if (!error.empty()) {
    SetStatusText("Copy failed: " + error);
    return;
  }
  QApplication::clipboard()->setText(
      QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size())));
  SetStatusText("Copied " + FormatHexWide(span.size) + " bytes as hex");
}

QString MainWindow::SaveNodeBytes(int node, const QString& fileName) {
  if (!loaded_ || node < 0) return "No file is loaded";
  const FileSpan span = NodeBytes(*doc_, node);
  QSaveFile out(fileName);
  if (!out.open(QIODevice::WriteOnly)) return out.errorString();
  std::unique_ptr<QProgressDialog> progress;
  if (span.size > kProgressFrom) {
    progress =
        std::make_unique<QProgressDialog>("Saving the node's bytes...", "Cancel", 0, 1000, this);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(300);
  }
  std::uint64_t done = 0;
  QString writeError;
  const std::string readError = ReadFileSpan(doc_->file.fullName, span, [&](auto bytes) {
    if (out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size())) {
      writeError = out.errorString();
      return false;
    }
    done += bytes.size();
    if (progress) {
      progress->setValue(static_cast<int>(done * 1000 / span.size));
      if (progress->wasCanceled()) {
        writeError = "Cancelled";
        return false;
      }
    }
    return true;
  });
  if (!readError.empty()) writeError = FromUtf8(readError);
  if (!writeError.isEmpty()) {
    out.cancelWriting();
    return writeError;
  }
  if (!out.commit()) return out.errorString();
  return {};
}

void MainWindow::SaveNodeBytesAs() {
  const int node = treeView_->currentNode();
  if (!loaded_ || node < 0) return;
  // clip.mp4 and its stsz at 0X1A2B: clip.mp4-stsz-0X00001A2B.bin
  const FileSpan span = NodeBytes(*doc_, node);
  QString suggested = FileName(doc_->file.bareName);
  if (node > 0)
    suggested += "-" + FromUtf8(doc_->tree.label(node)).replace(u' ', u'_') + "-" +
                 FromUtf8(FormatHexWide(span.offset));
  suggested += ".bin";
  const QString name = QFileDialog::getSaveFileName(
      this, "Save Bytes As", FileName(doc_->file.filePath) + suggested, "All Files (*)");
  if (name.isEmpty()) return;
  const QString error = SaveNodeBytes(node, name);
  if (!error.isEmpty()) {
    SetStatusText(("Save failed: " + error).toStdString());
    showError("The bytes could not be saved to " + name + ":\n" + error);
    return;
  }
  SetStatusText("Saved " + FormatHexWide(span.size) + " bytes to " +
                QFile::encodeName(name).toStdString());
}

void MainWindow::SetExpandedBelow(bool expanded) {
  const QModelIndex index = treeModel_->indexOf(treeView_->currentNode());
  if (!index.isValid()) return;
  if (expanded) {
    treeView_->expandRecursively(index);
  } else {
    treeView_->collapseRecursively(index);
  }
}

// ---- Settings ----

std::unique_ptr<QSettings> MainWindow::settings() const {
  if (!settingsFile_.isEmpty())
    return std::make_unique<QSettings>(settingsFile_, QSettings::IniFormat);
  return std::make_unique<QSettings>();
}

void MainWindow::restoreSettings() {
  const auto s = settings();
  const QByteArray geometry = s->value("window/geometry").toByteArray();
  if (geometry.isEmpty() || !restoreGeometry(geometry)) {
    // The first start: two thirds of the screen's free area, centred.
    const QRect area =
        (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
    const QSize size = (area.size() * 2 / 3).expandedTo(minimumSize()).boundedTo(area.size());
    resize(size);
    move(area.center() - QPoint(size.width() / 2, size.height() / 2));
  }
  const QByteArray panes = s->value("window/panes").toByteArray();
  if (panes.isEmpty() || !splitter_->restoreState(panes)) {
    // The tree as designed, a whole dump line where the width allows and
    // the middle pane the rest; on a small screen the two text panes share
    // what is left, the middle one with room for its usual lines.
    const int total = width() - 2 * splitter_->handleWidth();
    const int rest = std::max(2 * kPaneMinimum, total - kTreeWidth);
    const int description = std::max(
        {kPaneMinimum, std::min(kDescriptionWidth, rest / 2), rest - infoPreferredWidth()});
    splitter_->setSizes({kTreeWidth, description, std::max(kPaneMinimum, rest - description)});
  }
  SetDetailsShown(s->value("view/offsetSizeColumn", false).toBool());
  findBar_->matchCaseBox->setChecked(s->value("find/matchCase", false).toBool());
  findBar_->wholeWordBox->setChecked(s->value("find/wholeWord", false).toBool());
  findBar_->bothPanesBox->setChecked(s->value("find/bothPanes", false).toBool());
}

void MainWindow::saveSettings() const {
  const auto s = settings();
  s->setValue("window/geometry", saveGeometry());
  s->setValue("window/panes", splitter_->saveState());
  s->setValue("view/offsetSizeColumn", detailsAction_->isChecked());
  s->setValue("find/matchCase", findBar_->matchCaseBox->isChecked());
  s->setValue("find/wholeWord", findBar_->wholeWordBox->isChecked());
  s->setValue("find/bothPanes", findBar_->bothPanesBox->isChecked());
}

QStringList MainWindow::RecentFiles() const {
  return settings()->value("recentFiles").toStringList();
}

void MainWindow::addRecentFile(const QString& path) {
  QStringList files = RecentFiles();
  files.removeAll(path);
  files.prepend(path);
  while (files.size() > kRecentFiles) files.removeLast();
  settings()->setValue("recentFiles", files);
}

void MainWindow::fillRecentMenu() {
  // Read again each time: another window may have opened files since.
  recentMenu_->clear();
  const QStringList files = RecentFiles();
  for (int i = 0; i < files.size(); ++i) {
    const QString& path = files[i];
    QAction* action = recentMenu_->addAction(
        QString("&%1 %2").arg((i + 1) % 10).arg(QFileInfo(path).fileName().replace("&", "&&")));
    action->setStatusTip(path);
    action->setToolTip(path);
    action->setData(path);
    connect(action, &QAction::triggered, this,
            [this, path] { OpenFile(*doc_, QFile::encodeName(path).toStdString()); });
  }
  if (!files.isEmpty()) recentMenu_->addSeparator();
  QAction* clear = recentMenu_->addAction("&Clear Recent Files", this,
                                          [this] { settings()->remove("recentFiles"); });
  clear->setObjectName("ClearRecent1");
  clear->setEnabled(!files.isEmpty());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  saveSettings();
  QMainWindow::closeEvent(event);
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
