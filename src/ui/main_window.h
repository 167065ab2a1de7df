// The main window: tree, description and information panes, the toolbar
// with the two hexadecimal edits and Read Memory, menus and status bar. It
// is the core's toolkit: the document draws into it through Toolkit.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <vector>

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

class FindDialog;
class LineView;
class NodeTreeModel;
class NodeTreeView;
class TQorAboutBox;
struct FindRequest;

// The families asked for, in order, before the system's fixed font: faces
// whose Hangul glyphs are exactly two columns wide.
QFont PaneFont();

class TParserMain : public QMainWindow, public Toolkit {
  Q_OBJECT

 public:
  explicit TParserMain(QWidget* parent = nullptr);
  ~TParserMain() override;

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
  void FileOpen1Execute();
  void Reload1Click();
  void ReadMemoryClick();
  void HelpAbout1Execute();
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
  void TreeView1Change();
  void TreeView1Click();
  void updateEditActions();
  void showError(const QString& message);

  QAction* FileOpen1 = nullptr;
  QAction* FileNew1 = nullptr;
  QAction* FileSave1 = nullptr;
  QAction* FileSaveAs1 = nullptr;
  QAction* FileExit1 = nullptr;
  QAction* EditCut1 = nullptr;
  QAction* EditCopy1 = nullptr;
  QAction* EditPaste1 = nullptr;
  QAction* EditSelectAll1 = nullptr;
  QAction* Find1 = nullptr;
  QAction* Reload1 = nullptr;
  QAction* HelpAbout1 = nullptr;
  QToolButton* ToolButton4 = nullptr;
  QLineEdit* OffsetEdit = nullptr;
  QLineEdit* SizeEdit = nullptr;
  QPushButton* Button1 = nullptr;
  QSplitter* splitter_ = nullptr;
  NodeTreeModel* treeModel_ = nullptr;
  NodeTreeView* treeView_ = nullptr;
  LineView* BOX_Description = nullptr;
  LineView* FILEInfo = nullptr;
  QLabel* statusPanel_ = nullptr;
  TQorAboutBox* aboutBox_ = nullptr;
  FindDialog* findDialog_ = nullptr;

  Colour insertionColour_ = kBlack;
  bool waitCursor_ = false;
  // Set by a selection change, so that the click which made it does not
  // build the same panes again.
  bool changedByPress_ = false;
  std::unique_ptr<Document> doc_;
};

}  // namespace tav
