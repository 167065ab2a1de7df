// The window built and wired: the menus and toolbar (window_actions.cpp),
// the tree and the panes side by side with the find bar under them, the
// status bar; then the document, which draws into it.
#include "ui/main_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "core/node_info.h"
#include "output/format.h"
#include "ui/about_box.h"
#include "ui/banner.h"
#include "ui/byte_marks.h"
#include "ui/file_find_dock.h"
#include "ui/find_bar.h"
#include "ui/find_in_panes.h"
#include "ui/line_view.h"
#include "ui/node_tree_model.h"
#include "ui/node_tree_view.h"
#include "ui/scan_job.h"
#include "ui/window_helpers.h"

namespace tav {

MainWindow::MainWindow(QWidget* parent, const QString& settingsFile)
    : QMainWindow(parent), settingsFile_(settingsFile) {
  setObjectName("TParserMain");
  setWindowTitle(QString::fromUtf8(kCaptionPrefix) + QString::fromUtf8(kVersionText));
  setAcceptDrops(true);
  setContextMenuPolicy(Qt::PreventContextMenu);  // no toolbar hiding menu
  createActions();
  createToolBar();
  createPanes();
  createDocks();
  createWatch();

  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar");
  // Tooltip only: as a status tip it would hide the status it explains.
  bar->setToolTip("Processing status bar to display the results...");
  statusPanel_ = new QLabel(bar);
  statusPanel_->setObjectName("StatusPanel");
  bar->addWidget(statusPanel_, 1);
  createScan();

  aboutBox_ = new AboutBox(this);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    find_->focusChanged(now);
    updateEditActions();
  });

  // A toolbar that keeps all its controls, and panes that keep some room.
  setMinimumSize(
      std::max(findChild<QToolBar*>("ToolBar1")->sizeHint().width(), menuBar()->sizeHint().width()),
      menuBar()->sizeHint().height() + 30 + statusBar()->sizeHint().height() + 200);

  insertionColour_ = ToColour(infoPane_->defaultColour());
  defaultInsertionColour_ = insertionColour_;
  doc_ = std::make_unique<Document>(*this);
  // The window reads a line's typed value (a link's target).
  doc_->descriptionLines.keepFields(true);
  descriptionPane_->setLines(StartupBanner());
  treeModel_->setDetails([this](int node) {
    const FileSpan span = NodeBytes(*doc_, node);
    return FormatHexWide(span.offset) + "  " + FormatHexWide(span.size);
  });
  restoreSettings();
  updateEditActions();
  updateNodeActions();
}

MainWindow::~MainWindow() {
  // Focus moves while the children go; the edit actions go with them.
  disconnect(qApp, nullptr, this, nullptr);
  // The bar and the panes report hiding and clearing while they go.
  disconnect(findBar_, nullptr, this, nullptr);
  for (LineView* view : {descriptionPane_, infoPane_}) disconnect(view, nullptr, this, nullptr);
  if (find_) find_->stop();
  delete fileFind_;  // its search stops before the document goes
  fileFind_ = nullptr;
  stopScan();
  SetCursor(CursorShape::Default);
  doc_.reset();  // releases the tables while the panes still exist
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
  setCentralWidget(panel);

  const QFont font = PaneFont();
  // The tree reads the loaded file's NodeTree through the model; the view
  // lays out and paints only the rows in view.
  treeModel_ = new NodeTreeModel(this);
  // The tree with its filter box above it.
  auto* treePane = new QWidget(splitter_);
  treePane->setObjectName("TreePane1");
  auto* treeLayout = new QVBoxLayout(treePane);
  treeLayout->setContentsMargins(0, 0, 0, 0);
  treeLayout->setSpacing(2);
  createFilter(treePane);
  auto* filterRow = new QHBoxLayout;
  filterRow->setContentsMargins(0, 0, 0, 0);
  filterRow->addWidget(filterEdit_, 1);
  filterRow->addWidget(filterCount_);
  treeLayout->addLayout(filterRow);
  treeView_ = new NodeTreeView(treePane);
  treeLayout->addWidget(treeView_, 1);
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
  // A dump can be a whole file: a copy gives its first 4 MiB at most.
  infoPane_->setMaxCopyLines(1 << 18);
  for (LineView* view : {descriptionPane_, infoPane_})
    connect(view, &LineView::selectionChanged, this, &MainWindow::updateEditActions);
  find_ = std::make_unique<FindInPanes>(this, *findBar_, *descriptionPane_, *infoPane_);
  connect(infoPane_, &LineView::lineClicked, this, &MainWindow::showProblemNode);
  // Value lines that are file positions are links.
  descriptionPane_->setLinkLines([this](qsizetype line) { return LinkTarget(line).has_value(); });
  connect(descriptionPane_, &LineView::linkActivated, this,
          [this](qsizetype line) { FollowLink(line); });
  // Each value line knows its bytes: the caret on a line marks them in the
  // dump, the caret on a dumped byte selects the line that shows it.
  descriptionPane_->setCaretLineMarked(true);
  connect(descriptionPane_, &LineView::caretMoved, this, [this](TextPos caret) {
    MarkBytesOfLine(*descriptionPane_, *infoPane_, doc_->dump, caret.line);
  });
  connect(infoPane_, &LineView::caretMoved, this, [this](TextPos caret) {
    SelectLineOfByte(*descriptionPane_, *infoPane_, doc_->dump, caret);
  });

  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  splitter_->setStretchFactor(2, 0);
  splitter_->infoPreferred = InfoPreferredWidth(*style(), *infoPane_);
  connect(splitter_, &QSplitter::splitterMoved, this, &MainWindow::treeHandleMoved);
}

// ---- The tree's events ----

void MainWindow::showChangedNode() {
  changedByPress_ = true;
  displayNode();
}

void MainWindow::showClickedNode() {
  // The change event of this click has shown the node already; a click on
  // the node that was selected shows it again (after a Read Memory).
  if (changedByPress_) {
    changedByPress_ = false;
    return;
  }
  displayNode();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == treeView_->viewport() && event->type() == QEvent::MouseButtonPress) {
    const auto button = static_cast<QMouseEvent*>(event)->button();
    if (button == Qt::BackButton || button == Qt::ForwardButton) {
      GoBack(button == Qt::BackButton);
      return true;
    }
    changedByPress_ = false;
  }
  return QMainWindow::eventFilter(watched, event);
}

// A click on a problem line of the root's summary selects the problem's node.
void MainWindow::showProblemNode(qsizetype line) {
  if (TreeSelectedIndex() != 0) return;
  if (const Problem* p = ProblemAtInfoLine(*doc_, static_cast<int>(line))) ShowProblem(*p);
}

void MainWindow::ShowProblem(const Problem& p) {
  showNodeLine(p.node, p.offset);
}

void MainWindow::showNodeLine(int node, FileOffset at) {
  if (node <= 0 || node >= TreeNodeCount()) return;
  TreeSelect(node);
  displayNode();
  // The caret on the line that shows the byte, which marks it.
  const qsizetype line = InnermostLineHolding(*descriptionPane_, at);
  if (line >= 0) descriptionPane_->placeCaret(line);
}

// ---- Edit menu ----

void MainWindow::updateEditActions() {
  LineView* view = FocusedView();
  QLineEdit* edit = view ? nullptr : FocusedEdit();
  copyAction_->setEnabled(view ? view->hasSelection() : edit && edit->hasSelectedText());
  cutAction_->setEnabled(edit && !edit->isReadOnly() && edit->hasSelectedText());
  selectAllAction_->setEnabled(view || edit);
}

void MainWindow::ShowFindBar() {
  find_->showBar();
}

void MainWindow::FindNext(bool forward) {
  find_->findNext(forward);
}

}  // namespace tav
