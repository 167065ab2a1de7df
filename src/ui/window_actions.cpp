// The window's menus, actions and toolbar: their names, texts, hints and
// shortcuts, what each runs; and the View and Help commands.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "core/hexdump.h"
#include "ui/about_box.h"
#include "ui/hex_key.h"
#include "ui/line_view.h"
#include "ui/main_window.h"
#include "ui/node_tree_view.h"
#include "ui/window_helpers.h"

namespace tav {
namespace {

// An empty widget of a fixed width in pixels that holds a gap between toolbar widgets; it gets its
// own object name like every other widget made here.
QWidget* Spacer(const char* name, int width) {
  auto* spacer = new QWidget;
  spacer->setObjectName(name);
  spacer->setFixedWidth(width);
  return spacer;
}

}  // namespace

// Makes every action, connects each to its handler, then builds the menu bar from them. New, Save,
// Save As and Paste start disabled and nothing in this method enables them; Find, Find Next, Find
// Previous, Go to Offset, Dump Whole File, Back, Forward and Reload start disabled too. The node
// actions from Copy Offset to Collapse All Below are made and connected here but not added to any
// menu in this method.
void MainWindow::createActions() {
  openAction_ = MakeAction(this, "FileOpen1", "&Open", "Open|Open a file", QKeySequence("Ctrl+O"));
  // The toolbar's Open button takes this action as its default action, so this icon is the one it
  // shows.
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
      this, "NextOfType1", "Ne&xt Node of This Type",
      "Next Node of This Type|Selects the next node of the selected node's type, round the tree",
      QKeySequence("Ctrl+T"));
  previousOfTypeAction_ =
      MakeAction(this, "PreviousOfType1", "Previous Node of This T&ype",
                 "Previous Node of This Type|Selects the previous node of the selected node's type",
                 QKeySequence("Ctrl+Shift+T"));
  goToOffsetAction_ = MakeAction(
      this, "GoToOffset1", "&Go to Offset...",
      "Go to Offset|Shows the byte at an offset and selects the innermost node holding it",
      QKeySequence("Ctrl+G"));
  goToOffsetAction_->setEnabled(false);
  dumpWholeFileAction_ = MakeAction(
      this, "DumpWholeFile1", "&Dump Whole File",
      "Dump Whole File|Shows every byte of the file in the dump, the selected node's marked",
      QKeySequence("Ctrl+Shift+E"));
  dumpWholeFileAction_->setEnabled(false);
  goBackAction_ = MakeAction(this, "GoBack1", "Go &Back",
                             "Go Back|Selects the node shown before, as it was left",
                             QKeySequence("Alt+Left"));
  goForwardAction_ = MakeAction(this, "GoForward1", "Go F&orward",
                                "Go Forward|Selects the node shown after, after going back",
                                QKeySequence("Alt+Right"));
  goBackAction_->setEnabled(false);
  goForwardAction_->setEnabled(false);
  reloadAction_ = MakeAction(this, "Reload1", "&Reload", "Reload File", QKeySequence("Ctrl+R"));
  reloadAction_->setEnabled(false);
  aboutAction_ = MakeAction(this, "HelpAbout1", "&About...", "", QKeySequence("Alt+A"));
  detailsAction_ =
      MakeAction(this, "ViewOffsetSize1", "&Offset and Size Column",
                 "Offset and Size Column|Shows each node's offset and size in the tree");
  // Checkable, and its toggled signal rather than triggered drives SetDetailsShown, so a
  // setChecked call from code also shows or hides the column.
  detailsAction_->setCheckable(true);
  resetLayoutAction_ =
      MakeAction(this, "ViewResetLayout1", "Reset &Layout",
                 "Reset Layout|Gives the panes the widths of a first start, the tree as wide as its labels");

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
  // Cut reaches only a focused line edit; with a LineView or nothing focused it does nothing.
  connect(cutAction_, &QAction::triggered, this, [] {
    if (QLineEdit* edit = FocusedEdit()) edit->cut();
  });
  // A focused LineView is tried before a focused line edit; with neither focused, Copy does
  // nothing.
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
  // Find Next and Find Previous share FindNext: true for Find Next, false for Find Previous.
  connect(findNextAction_, &QAction::triggered, this, [this] { FindNext(true); });
  connect(findPreviousAction_, &QAction::triggered, this, [this] { FindNext(false); });
  connect(nextOfTypeAction_, &QAction::triggered, this, [this] { SelectNextOfType(true); });
  connect(previousOfTypeAction_, &QAction::triggered, this, [this] { SelectNextOfType(false); });
  connect(reloadAction_, &QAction::triggered, this, &MainWindow::ReloadFile);
  connect(goToOffsetAction_, &QAction::triggered, this, &MainWindow::GoToOffsetDialog);
  connect(dumpWholeFileAction_, &QAction::triggered, this, &MainWindow::DumpWholeFile);
  // Back and Forward share GoBack: true for Go Back, false for Go Forward.
  connect(goBackAction_, &QAction::triggered, this, [this] { GoBack(true); });
  connect(goForwardAction_, &QAction::triggered, this, [this] { GoBack(false); });
  connect(aboutAction_, &QAction::triggered, this, &MainWindow::ShowAbout);
  connect(detailsAction_, &QAction::toggled, this, &MainWindow::SetDetailsShown);
  connect(resetLayoutAction_, &QAction::triggered, this, &MainWindow::ResetLayout);
  // The four copy actions share CopyNodeText, the NodeText value choosing which of the node's
  // texts goes to the clipboard.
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
  // The recent list is rebuilt each time the submenu is about to open, so it matches the list at
  // that moment; it is also filled once at the end of this method.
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
  edit->addSeparator();
  edit->addActions({goToOffsetAction_, goBackAction_, goForwardAction_});
  QMenu* view = menu->addMenu("&View");
  view->setObjectName("View1");
  // Kept so createDocks can append the Problems and Tracks toggles to this menu afterwards.
  viewMenu_ = view;
  view->addAction(detailsAction_);
  view->addAction(dumpWholeFileAction_);
  view->addSeparator();
  view->addAction(resetLayoutAction_);
  // Reload sits on the menu bar itself as a top-level item, not inside a menu.
  menu->addAction(reloadAction_);
  QMenu* help = menu->addMenu("&Help");
  help->setObjectName("Help1");
  help->addAction(aboutAction_);
  fillRecentMenu();
}

// Reads openAction_, so createActions must have run first or the Open button gets a null action.
void MainWindow::createToolBar() {
  QToolBar* bar = addToolBar("ToolBar1");
  bar->setObjectName("ToolBar1");
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setFixedHeight(30);
  bar->setIconSize(QSize(16, 16));

  auto* open = new QToolButton(bar);
  open->setObjectName("ToolButton1");
  // The button takes its text, icon, hint and enabled state from openAction_.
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
  // Connected straight to ReloadFile and not tied to reloadAction_, so enabling the action leaves
  // this button disabled: each needs its own setEnabled.
  connect(reloadButton_, &QToolButton::clicked, this, &MainWindow::ReloadFile);
  bar->addWidget(reloadButton_);
  bar->addWidget(Spacer("ToolButton2", 157));

  // One filter, owned by the window, is installed on both edits.
  auto* hexKeys = new HexKeyFilter(this);
  // Each edit starts at "0" and is as wide as maxLength plus two 'D' characters; the size edit,
  // with 6 digits, is 8 'D' widths wide.
  const auto makeEdit = [&](const char* name, int maxLength, const QString& hint) {
    auto* edit = new QLineEdit("0", bar);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(u'D') * (maxLength + 2));
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);  // typed keys only
    edit->setAcceptDrops(false);                           // drops open files
    edit->installEventFilter(hexKeys);
    SetHint(edit, hint);
    // Lets the window refresh its edit actions whenever the selection in either edit changes.
    connect(edit, &QLineEdit::selectionChanged, this, &MainWindow::updateEditActions);
    return edit;
  };
  // The label ends in "0x", so the edit holds the hexadecimal digits alone.
  auto* offsetLabel = new QLabel("Offset   0x", bar);
  offsetLabel->setObjectName("Label2");
  bar->addWidget(offsetLabel);
  // Any offset of a file of any size: up to 16 hexadecimal digits.
  offsetEdit_ = makeEdit("OffsetEdit", kOffsetEditDigits, "Starting point to read memory");
  bar->addWidget(offsetEdit_);
  auto* sizeLabel = new QLabel("  Size   0x", bar);
  sizeLabel->setObjectName("Label1");
  bar->addWidget(sizeLabel);
  // Six hexadecimal digits: a size of at most 0xFFFFFF.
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

// The version text is set again before every showing; exec is modal and returns once the box is
// closed.
void MainWindow::ShowAbout() {
  aboutBox_->versionLabel->setText(QString("Ver. ") + QString::fromUtf8(kVersionText));
  aboutBox_->exec();
}

void MainWindow::SetDetailsShown(bool shown) {
  treeView_->setDetailsShown(shown);
  // Only when the state differs: setChecked emits toggled, which calls this method again, and that
  // second call finds the states equal and goes no further.
  if (detailsAction_->isChecked() != shown) detailsAction_->setChecked(shown);
  // When the column is hidden, or the window is not yet visible, the panes keep the widths they
  // have.
  if (!shown || !isVisible()) return;
  // The tree pane widens to show the new column, up to half the window,
  // taking from the middle pane first.
  QList<int> sizes = splitter_->sizes();
  // The tree's frame and scroll bar width outside its viewport; a tree 300 px wide with a 284 px
  // viewport gives 16.
  const int chrome = treeView_->width() - treeView_->viewport()->width();
  // How far the tree pane must grow to fit its content and chrome, capped at half the window.
  // Content 500 with chrome 16 in a 1200 px window gives a target of min(516, 600) = 516; a tree
  // pane of 350 gives a growth of 166. A negative value means the pane is wide enough already.
  int grow = std::min(treeView_->contentWidth() + chrome, width() / 2) - sizes[0];
  for (const int pane : {1, 2}) {
    // Each pane gives at most what it has above kPaneMinimum and never more than is still needed.
    // If pane 1 has 100 to spare out of a needed 166, it gives 100 and pane 2 gives 66. The upper
    // bound is never below 0, as std::clamp requires, and a pane already under the minimum gives
    // 0.
    const int take = std::clamp(sizes[pane] - kPaneMinimum, 0, std::max(grow, 0));
    sizes[pane] -= take;
    sizes[0] += take;
    grow -= take;
  }
  // Whatever one pane gains another loses, so the panes' total width does not change.
  splitter_->setSizes(sizes);
}

}  // namespace tav
