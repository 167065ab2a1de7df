// The main window: tree, description and information panes, the toolbar
// with the two hexadecimal edits and Read Memory, menus and status bar. It
// is the core's toolkit: the document draws into it through Toolkit.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>

#include "core/document.h"
#include "core/toolkit.h"

class QAction;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class QSplitter;
class QToolButton;

namespace tav {

class AboutBox;
class FindDialog;
class LineView;
class NodeTreeModel;
class NodeTreeView;
struct FindRequest;

// The families asked for, in order, before the system's fixed font: faces
// whose Hangul glyphs are exactly two columns wide.
QFont PaneFont();

class MainWindow : public QMainWindow, public Toolkit {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  Document& document() { return *doc_; }

  // What the tree's change and click events run; replaceable for tests.
  std::function<void(Document&)> showNode = ShowSelectedNode;

  // Toolkit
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

  QString StatusText() const;

  // Commands.
  void OpenChosenFile();  // the open dialog, then the file chosen
  void ReloadFile();      // the file named last, again
  void ReadMemoryClick();
  void ShowAbout();
  void ShowFindDialog();
  void FindInInfo(const FindRequest& request);
  // Takes the name of a dropped file: one file names the next file to load,
  // two or more leave the name as it was.
  void TakeDroppedFile(const QMimeData& drop);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createActions();
  void createToolBar();
  void createPanes();
  void showChangedNode();
  void showClickedNode();
  void showProblemNode(qsizetype line);
  void updateEditActions();
  void showError(const QString& message);

  // Their object names (FileOpen1, ToolButton4, Button1, TreeView1, ...)
  // are the ones the window tests look up.
  QAction* openAction_ = nullptr;
  QAction* newAction_ = nullptr;
  QAction* saveAction_ = nullptr;
  QAction* saveAsAction_ = nullptr;
  QAction* exitAction_ = nullptr;
  QAction* cutAction_ = nullptr;
  QAction* copyAction_ = nullptr;
  QAction* pasteAction_ = nullptr;
  QAction* selectAllAction_ = nullptr;
  QAction* findAction_ = nullptr;
  QAction* reloadAction_ = nullptr;
  QAction* aboutAction_ = nullptr;
  QToolButton* reloadButton_ = nullptr;
  QLineEdit* offsetEdit_ = nullptr;
  QLineEdit* sizeEdit_ = nullptr;
  QPushButton* readMemoryButton_ = nullptr;
  QSplitter* splitter_ = nullptr;
  NodeTreeModel* treeModel_ = nullptr;
  NodeTreeView* treeView_ = nullptr;
  LineView* descriptionPane_ = nullptr;
  LineView* infoPane_ = nullptr;
  QLabel* statusPanel_ = nullptr;
  AboutBox* aboutBox_ = nullptr;
  FindDialog* findDialog_ = nullptr;

  Colour insertionColour_ = kBlack;
  bool waitCursor_ = false;
  // Set by a selection change, so that the click which made it does not
  // build the same panes again.
  bool changedByPress_ = false;
  std::unique_ptr<Document> doc_;
};

}  // namespace tav
