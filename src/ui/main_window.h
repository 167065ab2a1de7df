// The main window: tree, description and information panes, the toolbar
// with the two hexadecimal edits and Read Memory, the find bar, menus and
// status bar. It is the core's toolkit: the document draws into it through
// Toolkit. Its size, the panes' widths and the options chosen are kept in
// the user's settings between runs, with the recent files.
//
// One class, its jobs in files of their own: main_window.cpp builds and
// wires it; window_actions.cpp (menus, actions, toolbar), window_toolkit.cpp
// (Toolkit over the widgets), window_open.cpp (open, reload, drops, Read
// Memory), node_commands.cpp (the tree's menu), window_settings.cpp
// (QSettings, recent files), window_layout.cpp (the panes' widths),
// window_navigate.cpp (Go to Offset), window_dump.cpp (the dump over any
// span), window_links.cpp (pointers, history), window_docks.cpp (Problems,
// Tracks, Find in File), window_filter.cpp (the tree filter),
// window_watch.cpp (Watch File), window_samples.cpp (the Samples dock). panes.h, byte_marks.h, find_in_panes.h,
// dump_find.h, file_find_dock.h and samples_dock.h are units of their own.
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/document.h"
#include "core/problems.h"
#include "core/toolkit.h"
#include "ui/line_view.h"
#include "ui/panes.h"

class QAction;
class QDockWidget;
class QTableWidget;
class QTimer;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QProgressBar;
class QPushButton;
class QSettings;
class QToolButton;

namespace tav {

class AboutBox;
class FileFindDock;
class FindBar;
class FindInPanes;
class LineView;
class NodeTreeModel;
class NodeTreeView;
class SamplesDock;
struct Sample;

class MainWindow : public QMainWindow, public Toolkit {
  Q_OBJECT

 public:
  // settingsFile: an INI file holding the settings instead of the user's
  // own (the tests give a temporary one).
  explicit MainWindow(QWidget* parent = nullptr, const QString& settingsFile = {});
  ~MainWindow() override;

  Document& document() { return *doc_; }

  // A window of its own (deleted when closed) with the file open, placed a
  // little apart from the windows already shown.
  static MainWindow* OpenInNewWindow(const std::string& file, const QString& settingsFile = {});

  // What the tree's change and click events run; replaceable for tests.
  std::function<void(Document&)> showNode = ShowSelectedNode;

  // Toolkit (window_toolkit.cpp; FileLoaded and FileOpenFailed in window_open.cpp)
  void TreeClear() override;
  void TreeSetNodes(const NodeTree& tree) override;
  void TreeExpandAll() override;
  int TreeNodeCount() const override;
  void TreeSelect(int absoluteIndex) override;
  int TreeSelectedIndex() const override;
  std::string TreeNodeText(int absoluteIndex) const override;
  void DescriptionClear() override;
  void DescriptionSetLines(LineBuffer& lines) override;
  void InfoClear() override;
  void InfoSetLines(LineBuffer& lines) override;
  void InfoAppendLine(std::string_view line) override;
  int InfoLineCount() const override;
  Colour InfoInsertionColour() const override;
  void SetInfoInsertionColour(Colour colour) override;
  std::string OffsetEditText() const override;
  void SetOffsetEditText(std::string_view text) override;
  std::string SizeEditText() const override;
  void SetSizeEditText(std::string_view text) override;
  void SetStatusText(std::string_view text) override;
  void SetCaption(std::string_view text) override;
  void SetReloadEnabled(bool enabled) override;
  CursorShape Cursor() const override;
  void SetCursor(CursorShape shape) override;
  void FileLoaded() override;
  void FileOpenFailed(std::string_view reason) override;

  QString StatusText() const;
  bool fileLoaded() const { return loaded_; }
  QStringList RecentFiles() const;  // window_settings.cpp

  // Open, reload, drops and Read Memory (window_open.cpp).
  void OpenChosenFile();  // the open dialog, then the file chosen
  void OpenChosenFileInNewWindow();
  // The file named last, again; the selected node (by its path of types and
  // indexes), the collapsed nodes and the scroll positions are kept where
  // the new structure has them.
  void ReloadFile();
  void ReadMemoryClick();
  // Takes the name of a dropped file: one file names the next file to load,
  // two or more leave the name as it was.
  void TakeDroppedFile(const QMimeData& drop);

  // Menu commands (window_actions.cpp, find in main_window.cpp).
  void ShowAbout();
  void ShowFindBar();
  // Find Next (F3) and Find Previous (Shift+F3) in the pane that had the
  // focus last, or in both panes.
  void FindNext(bool forward = true);
  void SetDetailsShown(bool shown);
  // View > Reset Layout (window_layout.cpp): the panes' widths of a first
  // start, the tree as wide as its deepest label (up to a third of the window).
  void ResetLayout();

  // Selects the problem's node and puts the caret on the line that shows the
  // byte at the problem's offset (main_window.cpp).
  void ShowProblem(const Problem& p);

  // View > Dump Whole File (window_dump.cpp): the dump pane over the whole
  // file, read as it scrolls, the node's (or the caret field's) bytes marked.
  void DumpWholeFile();

  // View > Watch File (window_watch.cpp): the file looked at once a second
  // and reloaded when it changed.
  void SetWatching(bool on);

  // Filters the tree (window_filter.cpp): the count of matches; -1 for no
  // filter (an empty text), which shows every node.
  int FilterTree(const QString& text);

  // Selects the trak (strl) of the track listed at `track` (window_docks.cpp).
  void SelectTrack(int track);

  // View > Samples (window_samples.cpp): the dock shown with the samples of
  // the track listed at `track` (-1: the track of the selected node).
  void ShowSamples(int track = -1);
  SamplesDock* samplesDock() const { return samplesDock_; }
  // A scan of an AVI without an index is running (window_scan.cpp).
  bool scanning() const;

  // Pointers and the history of selections (window_links.cpp).
  // Where description line `line` points, when its value is a file position.
  std::optional<FileOffset> LinkTarget(qsizetype line) const;
  // Shows the bytes line `line` points at (ShowByte); false for no link.
  bool FollowLink(qsizetype line);
  // Go Back (Alt+Left), or Go Forward (Alt+Right) when back is false.
  void GoBack(bool back = true);

  // Moving by position (window_navigate.cpp).
  // Selects the innermost node holding byte b and puts the dump's caret on
  // it (dumping from its row when the node's dump does not reach it); the
  // status names the node's path. False past the end of the file.
  bool ShowByte(FileOffset b);
  // Go to Offset with the text typed: the error, or an empty text.
  QString GoToOffset(const QString& text);
  void GoToOffsetDialog();

  // The tree's node commands (node_commands.cpp).
  // The next (previous) node of the selected node's type, round the tree.
  void SelectNextOfType(bool forward = true);
  // The selected node's offset, size, type or path; its bytes as hexadecimal.
  enum class NodeText { Offset, Size, Type, Path };
  void CopyNodeText(NodeText what);
  void CopyNodeBytesAsHex();
  // Writes the node's bytes into fileName; the error, or an empty text.
  QString SaveNodeBytes(int node, const QString& fileName);
  void SaveNodeBytesAs();
  void SetExpandedBelow(bool expanded);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;  // window_open.cpp
  void dropEvent(QDropEvent* event) override;            // window_open.cpp
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;  // window_settings.cpp
  void mousePressEvent(QMouseEvent* event) override;  // window_links.cpp

 private:
  // main_window.cpp
  void createPanes();
  void showChangedNode();
  void showClickedNode();
  void showProblemNode(qsizetype line);
  // Selects node and puts the description's caret on the line that shows
  // byte `at` (which marks it).
  void showNodeLine(int node, FileOffset at);
  void updateEditActions();
  // window_actions.cpp
  void createActions();
  void createToolBar();
  // node_commands.cpp
  void updateNodeActions();
  void showTreeMenu(const QPoint& pos);
  // window_dump.cpp
  // showNode, then a node larger than its dump is dumped whole.
  void displayNode();
  void extendNodeDump();
  // window_watch.cpp
  void createWatch();
  void checkWatchedFile();
  // window_filter.cpp
  void createFilter(QWidget* parent);
  // window_docks.cpp
  void createDocks();
  void fillDocks();
  // window_scan.cpp
  struct ScanJob;
  void createScan();
  void startScan();
  void stopScan();
  void pollScan();
  // window_samples.cpp
  void createSamplesDock();
  void fillSamplesDock();
  void samplesShown();
  void samplesFileLoaded();
  void clearSamplesDock();
  void followTrackOfNode();
  void dumpSample(const Sample& s);
  // window_links.cpp
  struct Place {
    int node = -1;
    qsizetype line = 0;  // the description's caret line
    TextPos dumpCaret;   // the dump's caret
  };
  void remember(const Place& from);
  Place here() const;
  void nodeShown(const Place& previous);
  void updateHistoryActions();
  void clearHistory();
  // window_navigate.cpp
  FileOffset currentByte() const;
  // window_layout.cpp
  int treePreferredWidth() const;
  bool restoreLayout(const QByteArray& state);
  void fitTreeToLabels();
  void treeHandleMoved();
  // window_settings.cpp
  std::unique_ptr<QSettings> settings() const;
  void restoreSettings();
  void saveSettings() const;
  void addRecentFile(const QString& path);
  void fillRecentMenu();

  // Their object names (FileOpen1, ToolButton4, Button1, TreeView1, ...)
  // are the ones the window tests look up.
  QAction* openAction_ = nullptr;
  QAction* openNewAction_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QAction* newAction_ = nullptr;
  QAction* saveAction_ = nullptr;
  QAction* saveAsAction_ = nullptr;
  QAction* exitAction_ = nullptr;
  QAction* cutAction_ = nullptr;
  QAction* copyAction_ = nullptr;
  QAction* pasteAction_ = nullptr;
  QAction* selectAllAction_ = nullptr;
  QAction* findAction_ = nullptr;
  QAction* findNextAction_ = nullptr;
  QAction* findPreviousAction_ = nullptr;
  QAction* nextOfTypeAction_ = nullptr;
  QAction* previousOfTypeAction_ = nullptr;
  QAction* detailsAction_ = nullptr;
  QAction* resetLayoutAction_ = nullptr;
  QAction* goToOffsetAction_ = nullptr;
  QAction* dumpWholeFileAction_ = nullptr;
  QAction* goBackAction_ = nullptr;
  QMenu* viewMenu_ = nullptr;
  QLineEdit* filterEdit_ = nullptr;
  QLabel* filterCount_ = nullptr;
  QDockWidget* problemsDock_ = nullptr;
  QDockWidget* tracksDock_ = nullptr;
  QTableWidget* problemsTable_ = nullptr;
  QTableWidget* tracksTable_ = nullptr;
  FileFindDock* fileFind_ = nullptr;
  SamplesDock* samplesDock_ = nullptr;
  std::unique_ptr<ScanJob> scanJob_;
  QProgressBar* scanProgress_ = nullptr;
  QToolButton* scanCancel_ = nullptr;
  QTimer* scanTimer_ = nullptr;
  QAction* watchAction_ = nullptr;
  QTimer* watchTimer_ = nullptr;
  QString watchedStamp_;
  QAction* findInFileAction_ = nullptr;
  QAction* goForwardAction_ = nullptr;
  QAction* copyOffsetAction_ = nullptr;
  QAction* copySizeAction_ = nullptr;
  QAction* copyTypeAction_ = nullptr;
  QAction* copyPathAction_ = nullptr;
  QAction* copyHexAction_ = nullptr;
  QAction* saveBytesAction_ = nullptr;
  QAction* expandBelowAction_ = nullptr;
  QAction* collapseBelowAction_ = nullptr;
  QAction* reloadAction_ = nullptr;
  QAction* aboutAction_ = nullptr;
  QToolButton* reloadButton_ = nullptr;
  QLineEdit* offsetEdit_ = nullptr;
  QLineEdit* sizeEdit_ = nullptr;
  QPushButton* readMemoryButton_ = nullptr;
  PaneSplitter* splitter_ = nullptr;
  NodeTreeModel* treeModel_ = nullptr;
  NodeTreeView* treeView_ = nullptr;
  LineView* descriptionPane_ = nullptr;
  LineView* infoPane_ = nullptr;
  QLabel* statusPanel_ = nullptr;
  AboutBox* aboutBox_ = nullptr;
  FindBar* findBar_ = nullptr;
  std::unique_ptr<FindInPanes> find_;

  QString settingsFile_;
  QString lastGoTo_;
  std::vector<Place> back_;
  std::vector<Place> forward_;
  bool walkingHistory_ = false;
  // The node shown last.
  int shownNode_ = -1;
  bool loaded_ = false;
  Colour insertionColour_ = kBlack;
  // The pane's own text colour as the core was told it at the start: lines
  // in it follow the palette, also when it changes (a dark theme).
  Colour defaultInsertionColour_ = kBlack;
  bool waitCursor_ = false;
  // The user has set the tree's width by its handle: a load keeps it.
  bool treeWidthChosen_ = false;
  // Set by a selection change, so that the click which made it does not
  // build the same panes again.
  bool changedByPress_ = false;
  std::unique_ptr<Document> doc_;
};

}  // namespace tav
