// The main window driven through its real widgets: components, commands,
// opening and reloading, tree events, the hexadecimal edits, Read Memory,
// drops, the about box, find, copy and select all.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <fstream>
#include <ios>
#include <functional>

#include "core/hexdump.h"
#include "core/node_info.h"
#include "output/format.h"
#include "support/builders.h"
#include "ui/about_box.h"
#include "ui/find_bar.h"
#include "ui/hex_key.h"
#include "ui/line_view.h"
#include "ui/main_window.h"
#include "ui/node_tree_model.h"
#include "ui/node_tree_view.h"

namespace tav {
namespace {

using test::Bytes;

Bytes Counting(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i);
  return b;
}

// Runs open(), which shows a modal dialog; inspect() sees the dialog, which
// is then closed. Returns whether a dialog was shown.
bool WithModal(const std::function<void()>& open, const std::function<void(QWidget*)>& inspect) {
  bool shown = false;
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    shown = true;
    inspect(modal);
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(0);
  });
  open();
  QCoreApplication::processEvents();  // the timer, had no dialog been shown
  return shown;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  template <typename T>
  T* Child(const char* name) {
    T* child = window.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  QAction* Action(const char* name) { return Child<QAction>(name); }
  LineView* Pane(const char* name) { return Child<LineView>(name); }
  QLineEdit* Edit(const char* name) { return Child<QLineEdit>(name); }
  NodeTreeView* Tree() { return Child<NodeTreeView>("TreeView1"); }
  QModelIndex Node(int node) { return static_cast<NodeTreeModel*>(Tree()->model())->indexOf(node); }
  QStringList PaneLines(const char* name) {
    QStringList lines;
    LineView* pane = Pane(name);
    for (qsizetype i = 0; i < pane->lineCount(); ++i) lines << pane->lineText(i);
    return lines;
  }
  void ReadMemory(const char* offset, const char* size) {
    Edit("OffsetEdit")->setText(offset);
    Edit("SizeEdit")->setText(size);
    QTest::mouseClick(Child<QPushButton>("Button1"), Qt::LeftButton);
  }
  void ClickNode(int node) {
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {},
                      Tree()->visualRect(Node(node)).center());
  }

  // A settings file of the test's own: every window starts as on a first run.
  QTemporaryDir settingsDir;
  MainWindow window{nullptr, settingsDir.filePath("settings.ini")};
  Document& doc = window.document();
};

TEST_F(WindowTest, ComponentsUnderTheirNames) {
  for (const char* name :
       {"ToolBar1", "ToolButton1", "ToolButton3", "ToolButton4", "ToolButton2", "Label2",
        "OffsetEdit", "Label1", "SizeEdit", "Button1", "Panel1", "TreeView1", "BOX_Description",
        "FILEInfo", "StatusBar", "MainMenu1", "FindDialog1", "TQorAboutBox"})
    EXPECT_NE(window.findChild<QObject*>(name), nullptr) << name;

  EXPECT_EQ(Child<QLabel>("Label2")->text(), "Offset   0x");
  EXPECT_EQ(Child<QLabel>("Label1")->text(), "  Size   0x");
  EXPECT_EQ(Child<QPushButton>("Button1")->text(), "Read Memory");
  EXPECT_EQ(Child<QToolButton>("ToolButton4")->text(), "Reload");
  EXPECT_EQ(Child<QToolButton>("ToolButton4")->toolTip(), "Reload File");
  EXPECT_EQ(Edit("OffsetEdit")->toolTip(), "Starting point to read memory");
  EXPECT_EQ(Edit("SizeEdit")->toolTip(), "The size of the memory load");
  EXPECT_EQ(Tree()->toolTip(), "The selected node from the tree to display the information.");
  EXPECT_EQ(Tree()->font(), PaneFont());
  EXPECT_EQ(Pane("FILEInfo")->toolTip(), "The selected node's information is displayed.");

  // On a first start the tree is 215 wide; the dump pane is not the narrower.
  EXPECT_EQ(Tree()->width(), 215);
  EXPECT_GE(Pane("FILEInfo")->width(), Pane("BOX_Description")->width());
}

TEST_F(WindowTest, CommandTable) {
  struct Command {
    const char* name;
    const char* text;
    const char* shortcut;
    const char* tooltip;  // nullptr: not checked
    const char* statusTip;
    bool enabled;
  };
  const Command commands[] = {
      {"FileOpen1", "&Open", "Ctrl+O", "Open", "Open a file", true},
      {"FileOpenNew1", "Open in New &Window...", "Ctrl+Shift+O", nullptr, nullptr, true},
      {"FileNew1", "&New", "Ctrl+N", "New", "Create a new file", false},
      {"FileSave1", "&Save", "Ctrl+S", nullptr, nullptr, false},
      {"FileSaveAs1", "Save &As...", "", nullptr, nullptr, false},
      {"FileExit1", "E&xit", "", "Exit", "Exit application", true},
      {"EditCut1", "Cu&t", "Ctrl+X", nullptr, nullptr, false},
      {"EditCopy1", "&Copy", "Ctrl+C", nullptr, nullptr, false},
      {"EditPaste1", "&Paste", "Ctrl+V", nullptr, nullptr, false},
      {"Find1", "&Find", "Ctrl+F", nullptr, nullptr, false},
      {"FindNext1", "Find &Next", "F3", nullptr, nullptr, false},
      {"FindPrevious1", "Find Pre&vious", "Shift+F3", nullptr, nullptr, false},
      {"NextOfType1", "Ne&xt Node of This Type", "Ctrl+T", nullptr, nullptr, false},
      {"PreviousOfType1", "Previous Node of This T&ype", "Ctrl+Shift+T", nullptr, nullptr, false},
      {"ViewOffsetSize1", "&Offset and Size Column", "", nullptr, nullptr, true},
      {"Reload1", "&Reload", "Ctrl+R", "Reload File", "Reload File", false},
      {"HelpAbout1", "&About...", "Alt+A", nullptr, nullptr, true},
  };
  for (const auto& c : commands) {
    QAction* action = Action(c.name);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), c.text) << c.name;
    EXPECT_EQ(action->shortcut(), QKeySequence(c.shortcut)) << c.name;
    if (c.tooltip) {
      EXPECT_EQ(action->toolTip(), c.tooltip) << c.name;
    }
    if (c.statusTip) {
      EXPECT_EQ(action->statusTip(), c.statusTip) << c.name;
    }
    EXPECT_EQ(action->isEnabled(), c.enabled) << c.name;
  }
  QStringList menus;
  for (QAction* item : window.menuBar()->actions()) menus << item->text();
  EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&View", "&Reload", "&Help"}));
}

TEST_F(WindowTest, StartsWithTheBanner) {
  const QStringList banner = PaneLines("BOX_Description");
  const QString rule(45, u'-');
  ASSERT_GT(banner.size(), 6);
  EXPECT_EQ(banner[0], "(QOR) Tavrelin");
  EXPECT_EQ(banner[1], rule);
  EXPECT_EQ(banner[2], "Version : 0.6.3");
  EXPECT_EQ(banner[3], "Supported media format : .3gp, .mp4, .avi");
  EXPECT_TRUE(banner[4].startsWith("update date : ")) << banner[4].toStdString();
  EXPECT_EQ(banner[5], "[수정 사항]");
  EXPECT_EQ(banner.back(), rule);
  // Every block but the oldest lists its changes.
  EXPECT_EQ(banner.filter("Version : ").size(), banner.filter("[수정 사항]").size() + 1);

  EXPECT_EQ(window.windowTitle(), "(QOR) Tavrelin 0.6.3");
  EXPECT_EQ(Pane("FILEInfo")->lineCount(), 0);
  EXPECT_EQ(Tree()->model()->rowCount(), 0);
  EXPECT_EQ(Edit("OffsetEdit")->text(), "0");
  EXPECT_EQ(Edit("SizeEdit")->text(), "0");
  EXPECT_EQ(Edit("OffsetEdit")->maxLength(), 16);  // any offset of a file of any size
  EXPECT_EQ(Edit("SizeEdit")->maxLength(), 6);
  EXPECT_FALSE(Child<QToolButton>("ToolButton4")->isEnabled());
  EXPECT_FALSE(Child<QPushButton>("Button1")->isEnabled());  // no file loaded
}

TEST_F(WindowTest, OpeningShowsTheRootSelected) {
  test::TempFile file(Bytes{'h', 'e', 'l', 'l', 'o'}, "notes.txt");
  OpenFile(doc, file.path());
  ASSERT_EQ(Tree()->model()->rowCount(), 1);
  QModelIndex root = Tree()->model()->index(0, 0);
  EXPECT_EQ(root.data().toString(), "notes.txt");
  EXPECT_EQ(Tree()->currentIndex(), root);
  EXPECT_TRUE(Tree()->selectionModel()->isSelected(root));
  EXPECT_EQ(window.windowTitle(), "(QOR) Tavrelin 0.6.3 - notes.txt");
  EXPECT_EQ(window.StatusText(), "notes.txt Open");
  // The banner is gone; the AVI walk left its word on the text file.
  ASSERT_EQ(Pane("BOX_Description")->lineCount(), 1);
  EXPECT_EQ(Pane("BOX_Description")->lineText(0), "This is not RIFF Format!!!");
  EXPECT_TRUE(Action("Reload1")->isEnabled());
  EXPECT_TRUE(Child<QToolButton>("ToolButton4")->isEnabled());
  EXPECT_TRUE(Action("Find1")->isEnabled());
  EXPECT_TRUE(Child<QPushButton>("Button1")->isEnabled());

  // Nodes added by a walk under the root, then expanded as the flow does.
  AddBoxNode(doc, {0, 5, 8}, 0x6D6F6F76, 0, 0);  // "moov"
  AddBoxNode(doc, {0, 5, 8}, 0x7472616B, 0, 1);  // "trak"
  doc.tree.Build(doc.registry, doc.file.bareName);
  window.TreeSetNodes(doc.tree);
  window.TreeExpandAll();
  root = Tree()->model()->index(0, 0);
  const QModelIndex moov = Tree()->model()->index(0, 0, root);
  EXPECT_TRUE(Tree()->isExpanded(root));
  EXPECT_TRUE(Tree()->isExpanded(moov));
  EXPECT_EQ(Tree()->model()->index(0, 0, moov).data().toString(), "trak");
  EXPECT_EQ(window.TreeNodeText(2), "trak");
  EXPECT_EQ(window.TreeNodeCount(), 3);
}

// A node display as the dispatchers do it: offset into offsetEdit_, fields
// into BOX_Description, the box's bytes into FILEInfo.
void ShowBox(Document& d) {
  const int n = d.ui.TreeSelectedIndex();
  if (n < 1) return;
  const IsoNodeEntry entry = LookupBoxNode(d, n);
  d.ui.SetOffsetEditText(FormatHexPlain(entry.offset));
  d.descriptionLines.clear();
  AppendDescriptionParts(d, std::string_view("Start offset : "), FormatHex32(entry.offset));
  ShowDescription(d);
  HexDump(d, entry.offset, entry.size);
}

TEST_F(WindowTest, NodeEventsShowTheNodeOnce) {
  test::TempFile file(Counting(64), "boxes.mp4");
  OpenFile(doc, file.path());
  AddBoxNode(doc, {0, 0x20, 8}, 0x6D6F6F76, 0, 0);   // "moov" at 0
  AddBoxNode(doc, {8, 0x10, 8}, 0x7472616B, 0, 1);   // "trak" at 8
  AddBoxNode(doc, {0x20, 0x20, 8}, 0x6D646174, 0, 0);  // "mdat" at 0x20
  doc.tree.Build(doc.registry, doc.file.bareName);
  window.TreeSetNodes(doc.tree);
  window.TreeExpandAll();
  int shown = 0;
  window.showNode = [&](Document& d) {
    ++shown;
    ShowBox(d);
  };

  // A click that changes the selection builds the panes once.
  ClickNode(1);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(PaneLines("BOX_Description"), QStringList({"Start offset : 0X00000000"}));
  EXPECT_EQ(Pane("FILEInfo")->lineCount(), 4);  // heading, rule, two rows
  EXPECT_EQ(Edit("OffsetEdit")->text(), "0");
  EXPECT_EQ(Edit("SizeEdit")->text(), "20");
  EXPECT_EQ(window.StatusText(), "Memory Read Range (0X00000000 ~ 0X00000020)");

  // A click on the selected node shows it again: the dump after a Read Memory.
  ReadMemory("30", "4");
  EXPECT_EQ(Pane("FILEInfo")->lineCount(), 3);
  ClickNode(1);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(Pane("FILEInfo")->lineCount(), 4);

  // Keyboard navigation: once per change.
  Tree()->setFocus();
  QTest::keyClick(Tree(), Qt::Key_Down);
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(Edit("OffsetEdit")->text(), "8");
  EXPECT_EQ(Edit("SizeEdit")->text(), "10");
  // ... and a later click on that node is no change: it shows it again.
  ClickNode(2);
  EXPECT_EQ(shown, 4);

  // The core's own selection raises no event; it opens the node's collapsed
  // ancestors and scrolls the node into view.
  window.TreeSelect(3);
  EXPECT_EQ(shown, 4);
  EXPECT_EQ(window.TreeSelectedIndex(), 3);
  Tree()->collapse(Node(1));
  window.TreeSelect(2);
  EXPECT_EQ(shown, 4);
  EXPECT_EQ(window.TreeSelectedIndex(), 2);
  EXPECT_TRUE(Tree()->isExpanded(Node(1)));
  EXPECT_TRUE(Tree()->viewport()->rect().contains(Tree()->visualRect(Node(2))));

  // Left on a leaf goes to its parent at once, and shows it.
  Tree()->setFocus();
  QTest::keyClick(Tree(), Qt::Key_Left);
  EXPECT_EQ(window.TreeSelectedIndex(), 1);
  EXPECT_EQ(shown, 5);
}

TEST_F(WindowTest, WaitCursor) {
  window.SetCursor(CursorShape::Wait);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  EXPECT_EQ(window.Cursor(), CursorShape::Wait);
  window.SetCursor(CursorShape::Default);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // The selection handling sets it and puts it back.
  test::TempFile file(Counting(16));
  OpenFile(doc, file.path());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(FilterHexKey, DigitsHexLettersAndBackspace) {
  const struct {
    char16_t typed, passed;
  } cases[] = {{u'0', u'0'}, {u'9', u'9'}, {8, 8},    {u'a', u'A'}, {u'f', u'F'}, {u'C', u'C'},
               {u'g', 0},    {u'G', 0},    {u'-', 0}, {u' ', 0},    {u'x', 0},    {u'가', 0}};
  for (const auto& c : cases) EXPECT_EQ(FilterHexKey(c.typed), c.passed) << int(c.typed);
}

TEST_F(WindowTest, HexEditsTakeHexDigitsUpToTheirLength) {
  const struct {
    const char* edit;
    const char* typed;
    const char* text;
  } cases[] = {
      {"OffsetEdit", "a", "A"},
      {"OffsetEdit", "g", ""},
      {"OffsetEdit", "-", ""},
      {"OffsetEdit", " ", ""},
      {"OffsetEdit", "x1y2fz", "12F"},
      {"OffsetEdit", "123456789", "123456789"},
      {"OffsetEdit", "123456789abcdef01", "123456789ABCDEF0"},
      {"SizeEdit", "abcdef0", "ABCDEF"},
      {"SizeEdit", "4f", "4F"},
  };
  for (const auto& c : cases) {
    QLineEdit* edit = Edit(c.edit);
    edit->clear();
    QTest::keyClicks(edit, c.typed);
    EXPECT_EQ(edit->text(), c.text) << c.edit << " " << c.typed;
  }
  // Backspace still edits.
  QLineEdit* offset = Edit("OffsetEdit");
  offset->setText("12");
  offset->end(false);
  QTest::keyClick(offset, Qt::Key_Backspace);
  EXPECT_EQ(offset->text(), "1");
}

TEST_F(WindowTest, ReadMemoryReportsTheRange) {
  test::TempFile file(Counting(100));
  OpenFile(doc, file.path());
  const struct {
    const char* offset;
    const char* size;
    const char* status;
    const char* sizeEdit;
    qsizetype lines;
  } cases[] = {
      {"0", "10", "Memory Read Range (0X00000000 ~ 0X00000010)", "10", 3},
      {"60", "10",
       "Offset+Size is out of FileSize. (0X00000060+0X00000010 > 0X00000064). Size is "
       "Changed(0X00000010) -> (0X00000004)",
       "4", 3},
      {"65", "10", "Offset is out of FileSize. (0X00000065>0X00000064)", "0", 0},
  };
  for (const auto& c : cases) {
    ReadMemory(c.offset, c.size);
    EXPECT_EQ(window.StatusText(), c.status) << c.offset;
    EXPECT_EQ(Edit("SizeEdit")->text(), c.sizeEdit) << c.offset;
    EXPECT_EQ(Pane("FILEInfo")->lineCount(), c.lines) << c.offset;
  }
}

TEST_F(WindowTest, ReadMemoryByEnterAndItsErrors) {
  // No file: the button is disabled and Enter reads nothing.
  Edit("OffsetEdit")->setText("0");
  Edit("SizeEdit")->setText("10");
  QTest::keyClick(Edit("SizeEdit"), Qt::Key_Return);
  EXPECT_EQ(window.StatusText(), "");
  EXPECT_EQ(Pane("FILEInfo")->lineCount(), 0);

  test::TempFile file(Counting(100));
  OpenFile(doc, file.path());
  // Enter in either edit reads the range.
  const struct {
    const char* edit;
    const char* offset;
    const char* size;
    const char* status;
  } enters[] = {
      {"OffsetEdit", "0", "20", "Memory Read Range (0X00000000 ~ 0X00000020)"},
      {"SizeEdit", "10", "8", "Memory Read Range (0X00000010 ~ 0X00000018)"},
  };
  for (const auto& c : enters) {
    Edit("OffsetEdit")->setText(c.offset);
    Edit("SizeEdit")->setText(c.size);
    Edit(c.edit)->setFocus();
    QTest::keyClick(Edit(c.edit), Qt::Key_Return);
    EXPECT_EQ(window.StatusText(), c.status) << c.edit;
  }

  // An empty edit is named in the status bar and takes the focus; the dump stays.
  for (const auto& [empty, status] :
       {std::pair{"OffsetEdit", "Offset is empty: type a hexadecimal number"},
        std::pair{"SizeEdit", "Size is empty: type a hexadecimal number"}}) {
    ReadMemory("0", "20");
    Edit(empty)->clear();
    QTest::keyClick(Edit("OffsetEdit"), Qt::Key_Return);
    EXPECT_EQ(window.StatusText(), status) << empty;
    EXPECT_EQ(QApplication::focusWidget(), Edit(empty)) << empty;
    EXPECT_EQ(Pane("FILEInfo")->lineCount(), 4) << empty;
  }

  // Text the key filter never lets in (pasted) gets the toolkit's message.
  ReadMemory("0", "20");
  Edit("OffsetEdit")->setText("xyz");
  QString message;
  EXPECT_TRUE(WithModal([&] { QTest::mouseClick(Child<QPushButton>("Button1"), Qt::LeftButton); },
                        [&](QWidget* box) {
                          if (auto* m = qobject_cast<QMessageBox*>(box)) message = m->text();
                        }));
  EXPECT_EQ(message, "'0xxyz' is not a valid integer value");
  EXPECT_EQ(Pane("FILEInfo")->lineCount(), 4);

  // A failed open disables the button again.
  OpenFile(doc, (file.dir() / "missing.bin").string());
  EXPECT_FALSE(Child<QPushButton>("Button1")->isEnabled());
}

TEST_F(WindowTest, DroppedFiles) {
  test::TempFile first(Counting(16), "first.bin");
  test::TempFile second(Counting(16), "second.bin");
  const auto drop = [&](const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &event);
  };
  const QUrl a = QUrl::fromLocalFile(QString::fromStdString(first.path()));
  const QUrl b = QUrl::fromLocalFile(QString::fromStdString(second.path()));

  // Two files before any file was opened: the empty name fails.
  drop({a, b});
  EXPECT_EQ(window.StatusText(), "File Open Fail!!! - ");
  // One file opens it.
  drop({a});
  EXPECT_EQ(window.StatusText(), "first.bin Open");
  EXPECT_EQ(window.windowTitle(), "(QOR) Tavrelin 0.6.3 - first.bin");
  // Two files reload the current one.
  drop({b, a});
  EXPECT_EQ(window.windowTitle(), "(QOR) Tavrelin 0.6.3 - first.bin");
  EXPECT_EQ(window.StatusText(), "first.bin Open");
  drop({b});
  EXPECT_EQ(window.windowTitle(), "(QOR) Tavrelin 0.6.3 - second.bin");

  // Text that names no file is not taken.
  QMimeData text;
  text.setText("not a file");
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, {});
  QApplication::sendEvent(&window, &enter);
  EXPECT_FALSE(enter.isAccepted());
}

TEST_F(WindowTest, ReloadRetriesAFailedOpen) {
  // Before any open, Ctrl+R does nothing.
  QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(window.StatusText(), "");

  test::TempFile dir(Bytes{});
  const std::string path = (dir.dir() / "late.bin").string();
  const std::vector<std::pair<const char*, std::function<void()>>> triggers = {
      {"menu", [&] { Action("Reload1")->trigger(); }},
      {"toolbar", [&] { QTest::mouseClick(Child<QToolButton>("ToolButton4"), Qt::LeftButton); }},
      {"Ctrl+R", [&] { QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier); }},
  };
  for (const auto& [how, reload] : triggers) {
    std::filesystem::remove(path);
    OpenFile(doc, path);
    EXPECT_EQ(window.StatusText(), QString::fromStdString("File Open Fail!!! - " + path)) << how;
    ASSERT_EQ(Tree()->model()->rowCount(), 1) << how;
    EXPECT_EQ(Tree()->model()->index(0, 0).data().toString(), "late.bin") << how;
    EXPECT_TRUE(Action("Reload1")->isEnabled()) << how;
    std::ofstream(path, std::ios::binary) << "now it exists";
    reload();
    EXPECT_EQ(window.StatusText(), "late.bin Open") << how;
  }
}

TEST_F(WindowTest, AboutShowsTheVersionEveryTime) {
  for (int showing = 0; showing < 2; ++showing) {
    QString version;
    QString caption;
    EXPECT_TRUE(WithModal([&] { Action("HelpAbout1")->trigger(); },
                          [&](QWidget* box) {
                            caption = box->windowTitle();
                            version = box->findChild<QLabel*>("Version_Label")->text();
                            box->findChild<QLabel*>("Version_Label")->setText("Ver. 0.5");
                          }));
    EXPECT_EQ(caption, "About");
    EXPECT_EQ(version, "Ver. 0.6.3");
  }
  EXPECT_EQ(Child<AboutBox>("TQorAboutBox")->size(), QSize(297, 219));
}

TEST_F(WindowTest, FindOverADump) {
  // Row 0 holds the text "4Fx" but no byte 0x4F; row 1 holds 0x4F at 0x13 and 0x1A.
  Bytes bytes(0x30, 0);
  bytes[4] = '4';
  bytes[5] = 'F';
  bytes[6] = 'x';
  bytes[0x13] = 0x4F;
  bytes[0x1A] = 0x4F;
  test::TempFile file(bytes);
  OpenFile(doc, file.path());
  ReadMemory("0", "30");
  LineView* info = Pane("FILEInfo");
  ASSERT_EQ(info->lineCount(), 5);

  Action("Find1")->trigger();
  auto* bar = Child<FindBar>("FindDialog1");
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), bar->textEdit);
  QTest::keyClicks(bar->textEdit, "4F");
  // Row 1 is line 3; byte k of a row shows at column 10 + 3k, and a match
  // selects its digits. Enter in the
  // text searches; after the last match the search goes round.
  const struct {
    qsizetype column;
    const char* result;
  } expected[] = {
      {10 + 3 * 3, "1 of 2"}, {10 + 3 * 0xA, "2 of 2"}, {10 + 3 * 3, "1 of 2, wrapped round"}};
  for (const auto& e : expected) {
    QTest::keyClick(bar->textEdit, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->result().startsWith("Counting"); }));
    EXPECT_EQ(info->selectionFrom(), (TextPos{3, e.column}));
    EXPECT_EQ(info->selectedText(), "4F");
    EXPECT_EQ(bar->result(), e.result);
  }
  // Not there: said in the bar, the selection stays.
  bar->textEdit->setText("4E");
  QTest::keyClick(bar->textEdit, Qt::Key_Return);
  EXPECT_EQ(bar->result(), "Not found");
  EXPECT_EQ(info->selectedText(), "4F");
  QTest::keyClick(bar->textEdit, Qt::Key_Escape);
  EXPECT_FALSE(bar->isVisible());
}

TEST_F(WindowTest, SummaryLineInRed) {
  test::TempFile file(Counting(16));
  OpenFile(doc, file.path());
  LineView* info = Pane("FILEInfo");
  HighlightNextInfoLine(doc, kRed);
  AppendInfoLine(doc, "No video samples");
  AppendInfoLine(doc, "Audio : AAC");
  ASSERT_EQ(info->lineCount(), 2);
  EXPECT_EQ(info->lineColour(0), QColor(Qt::red));
  EXPECT_EQ(info->lineColour(1), info->defaultColour());
}

// A file with problems: their nodes have red labels, and a click on a
// problem line of the summary selects the problem's node, with the caret on
// the line that shows the problem's byte and that line's bytes marked.
TEST_F(WindowTest, ProblemsMarkTheTreeAndSelectTheirNodes) {
  OpenFile(doc, std::string(TAVRELIN_TEST_DATA) + "/repro/empty_sample_table_column.bin");
  ASSERT_EQ(doc.problems.size(), 2u);
  const int node = doc.problems.items[0].node;
  const auto* model = static_cast<NodeTreeModel*>(Tree()->model());
  EXPECT_EQ(model->data(Node(node), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  EXPECT_FALSE(model->data(Node(1), Qt::ForegroundRole).isValid());

  LineView* info = Pane("FILEInfo");
  const int line = doc.problemsFirstInfoLine;
  ASSERT_GT(line, 0);
  EXPECT_EQ(info->lineColour(line), QColor(Qt::red));
  info->setSelection(0, 0);
  const auto clickLine = [&](int l) {
    const int y = static_cast<int>((l - info->firstVisibleLine()) * info->lineHeight() +
                                   info->lineHeight() / 2);
    QTest::mouseClick(info->viewport(), Qt::LeftButton, {}, QPoint(10, y));
  };
  clickLine(line - 1);  // the heading selects nothing
  EXPECT_EQ(window.TreeSelectedIndex(), 0);
  clickLine(line);
  EXPECT_EQ(window.TreeSelectedIndex(), node);
  EXPECT_EQ(PaneLines("BOX_Description").value(2), "Box Type : " + QString::fromStdString(
                                                        FormatFourCCHex(LookupBoxNode(doc, node).type)));
  LineView* description = Pane("BOX_Description");
  const FileOffset at = doc.problems.items[0].offset;
  const ByteRange shown = description->lineRange(description->caret().line);
  EXPECT_TRUE(at >= shown.offset && at - shown.offset < shown.size);
  EXPECT_TRUE(info->hasMarks());
}

// Go to Offset selects the innermost node holding the byte, puts the
// dump's caret on it and the description's on the line that shows it, and
// names the node's path in the status; relative offsets go from the caret.
TEST_F(WindowTest, GoToOffsetShowsTheByteAndItsNode) {
  OpenFile(doc, std::string(TAVRELIN_TEST_DATA) + "/iso/h264_aac.mp4");
  const int stco = [&] {
    int n = 1;
    while (n < window.TreeNodeCount() && window.TreeNodeText(n) != "stco") ++n;
    return n;
  }();
  ASSERT_LT(stco, window.TreeNodeCount());
  const FileSpan box = NodeBytes(doc, stco);
  const FileOffset entry = box.offset + 16;  // the first chunk offset
  LineView* info = Pane("FILEInfo");
  LineView* description = Pane("BOX_Description");
  const auto caretByte = [&] {
    const TextPos c = info->caret();
    return doc.dump.ByteAt(static_cast<std::size_t>(c.line), static_cast<int>(c.column));
  };
  const struct {
    QString text;
    FileOffset at;
  } steps[] = {{"0x" + QString::number(entry, 16), entry},
               {QString::number(entry + 2), entry + 2},
               {"-2", entry},
               {"+0x3", entry + 3}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.text.toStdString());
    EXPECT_EQ(window.GoToOffset(s.text), "");
    EXPECT_EQ(window.TreeSelectedIndex(), stco);
    EXPECT_EQ(caretByte(), s.at);
    const ByteRange line = description->lineRange(description->caret().line);
    EXPECT_TRUE(s.at >= line.offset && s.at - line.offset < line.size);
    EXPECT_TRUE(window.StatusText().endsWith("/stbl/stco")) << window.StatusText().toStdString();
  }
  // Errors leave everything where it was.
  EXPECT_NE(window.GoToOffset("zz"), "");
  EXPECT_NE(window.GoToOffset(QString::number(doc.file.fileSize)), "");
  EXPECT_EQ(window.TreeSelectedIndex(), stco);
  // A byte deep inside a large node is dumped from its own row.
  const int mdat = [&] {
    int n = 1;
    while (n < window.TreeNodeCount() && window.TreeNodeText(n) != "mdat") ++n;
    return n;
  }();
  const FileSpan data = NodeBytes(doc, mdat);
  ASSERT_GT(data.size, 100u);
  EXPECT_EQ(window.GoToOffset(QString::number(data.offset + data.size - 1)), "");
  EXPECT_EQ(window.TreeSelectedIndex(), mdat);
  EXPECT_EQ(caretByte(), data.offset + data.size - 1);
}

// A node larger than the dump made at once is dumped whole, its rows read
// as they come into view: the end of an 8 GiB sparse mdat is there, every
// byte of it selects its node's lines; Dump Whole File shows every byte of
// the file with the node's bytes marked.
TEST_F(WindowTest, TheEndOfAnEightGiBNodeIsInTheDump) {
  const FileOffset size = FileOffset{8} << 30;
  test::TempFile file(test::Bytes{}, "large.mp4");
  {
    // ftyp, then an mdat of 64-bit size to the end of the file, whose last
    // three bytes are 01 02 03.
    test::Bytes head = test::Box("ftyp", test::Bytes{'i', 's', 'o', 'm', 0, 0, 0, 1});
    const test::Bytes mdat = {0, 0, 0, 1, 'm', 'd', 'a', 't'};
    head.insert(head.end(), mdat.begin(), mdat.end());
    const FileOffset large = size - 16;
    for (int shift = 56; shift >= 0; shift -= 8) head.push_back(static_cast<std::uint8_t>(large >> shift));
    std::ofstream out(file.path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    out.seekp(static_cast<std::streamoff>(size - 3));
    out.write("\x01\x02\x03", 3);
  }
  OpenFile(doc, file.path());
  int mdat = 1;
  while (mdat < window.TreeNodeCount() && window.TreeNodeText(mdat) != "mdat") ++mdat;
  ASSERT_LT(mdat, window.TreeNodeCount());
  ClickNode(mdat);
  LineView* info = Pane("FILEInfo");
  EXPECT_EQ(doc.dump.start, 16u);
  EXPECT_EQ(doc.dump.count, size - 16);
  ASSERT_EQ(info->lineCount(), static_cast<qsizetype>(2 + (size - 16) / 16));
  EXPECT_TRUE(window.StatusText().startsWith("Showing the first 256 KiB of 8.0 GiB"))
      << window.StatusText().toStdString();
  QTest::keyClick(info, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(info->caret().line, info->lineCount() - 1);
  EXPECT_EQ(info->firstVisibleLine() + info->viewport()->height() / info->lineHeight(),
            info->lineCount());
  EXPECT_EQ(info->lineText(info->lineCount() - 1),
            "1FFFFFFF0: 00 00 00 00 00 00 00 00 00 00 00 00 00 01 02 03 ; ................");
  // Go to Offset finds the last byte in the node's dump.
  EXPECT_EQ(window.GoToOffset(QString::number(size - 1)), "");
  const TextPos c = info->caret();
  EXPECT_EQ(doc.dump.ByteAt(static_cast<std::size_t>(c.line), static_cast<int>(c.column)), size - 1);

  // The whole file: its first byte on line 2, the mdat's bytes marked.
  Action("DumpWholeFile1")->trigger();
  EXPECT_EQ(doc.dump.start, 0u);
  EXPECT_EQ(doc.dump.count, size);
  EXPECT_EQ(info->lineCount(), static_cast<qsizetype>(2 + size / 16));
  EXPECT_TRUE(info->lineText(2).startsWith("000000000: 00 00 00 10 66 74 79 70"));
  EXPECT_TRUE(info->marksOf(info->lineCount() - 1).size() > 0);
  EXPECT_TRUE(info->marksOf(2).empty());  // ftyp is not the mdat
  // A selection of the whole dump copies a bounded part of it.
  info->selectAll();
  info->copy();
  EXPECT_LE(QApplication::clipboard()->text().size(), 100 * (1 << 18));
}

// A chunk offset is a link: Enter (or Ctrl+click) on it shows the chunk's
// first byte in its mdat; Go Back and Go Forward walk the places left.
TEST_F(WindowTest, APointerIsFollowedAndBack) {
  OpenFile(doc, std::string(TAVRELIN_TEST_DATA) + "/iso/h264_aac.mp4");
  int stco = 1;
  while (stco < window.TreeNodeCount() && window.TreeNodeText(stco) != "stco") ++stco;
  ASSERT_LT(stco, window.TreeNodeCount());
  Tree()->setCurrentIndex(Node(stco));
  LineView* description = Pane("BOX_Description");
  LineView* info = Pane("FILEInfo");
  const qsizetype chunk = PaneLines("BOX_Description").indexOf(QRegularExpression("   Chunk #1 .*"));
  ASSERT_GT(chunk, 0);
  EXPECT_FALSE(description->isLinkLine(chunk - 1));  // the entry count
  ASSERT_TRUE(description->isLinkLine(chunk));
  const FileOffset target = *window.LinkTarget(chunk);
  const int holder = InnermostNodeAt(doc, target);
  ASSERT_NE(holder, stco);
  const auto caretByte = [&] {
    const TextPos c = info->caret();
    return doc.dump.ByteAt(static_cast<std::size_t>(c.line), static_cast<int>(c.column));
  };
  const auto checkAt = [&](int node, const char* what) {
    EXPECT_EQ(window.TreeSelectedIndex(), node) << what;
    if (node == holder) {
      EXPECT_EQ(caretByte(), target) << what;
    }
    if (node == stco) {
      EXPECT_EQ(description->caret().line, chunk) << what;
    }
  };
  description->setFocus();
  description->placeCaret(chunk);
  QTest::keyClick(description, Qt::Key_Return);
  checkAt(holder, "followed by Enter");
  Action("GoBack1")->trigger();
  checkAt(stco, "back");
  EXPECT_TRUE(Action("GoForward1")->isEnabled());
  Action("GoForward1")->trigger();
  checkAt(holder, "forward");
  QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
  checkAt(stco, "Alt+Left");
  // Ctrl+click on the link follows it too.
  const int y = static_cast<int>((chunk - description->firstVisibleLine()) * description->lineHeight() +
                                 description->lineHeight() / 2);
  QTest::mouseClick(description->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(60, y));
  checkAt(holder, "Ctrl+click");
}

// The caret on a value line marks that value's bytes in the dump (keys
// too); the caret on a dumped byte selects the line that shows it.
TEST_F(WindowTest, AFieldsBytesAreMarkedAndAByteSelectsItsField) {
  OpenFile(doc, std::string(TAVRELIN_TEST_DATA) + "/iso/h264_aac.mp4");
  int tkhd = 1;
  while (tkhd < window.TreeNodeCount() && window.TreeNodeText(tkhd) != "tkhd") ++tkhd;
  ASSERT_LT(tkhd, window.TreeNodeCount());
  window.TreeSelect(tkhd);
  ShowSelectedNode(doc);
  LineView* description = Pane("BOX_Description");
  LineView* info = Pane("FILEInfo");
  const QStringList lines = PaneLines("BOX_Description");
  const qsizetype trackId = lines.indexOf(QRegularExpression("Track ID .*"));
  ASSERT_GT(trackId, 0);

  // Every byte of a range is marked, digits and character; the bytes just
  // before and after it are not.
  const auto covered = [&](FileOffset b) {
    const auto cell = doc.dump.CellOf(b);
    if (!cell) return false;
    bool hex = false, character = false;
    for (const auto& [begin, end] : info->marksOf(static_cast<qsizetype>(cell->line))) {
      hex = hex || (begin <= cell->hexColumn && cell->hexColumn + 2 <= end);
      character = character || (begin <= cell->charColumn && cell->charColumn < end);
    }
    return hex && character;
  };
  const auto expectMarked = [&](ByteRange r, const char* what) {
    for (FileOffset b = r.offset; b < r.offset + r.size; ++b) EXPECT_TRUE(covered(b)) << what;
    EXPECT_FALSE(covered(r.offset - 1)) << what;
    EXPECT_FALSE(covered(r.offset + r.size)) << what;
  };
  description->setFocus();
  description->selectRange({trackId, 0}, {trackId, 0});
  const ByteRange id = description->lineRange(trackId);
  EXPECT_EQ(id.offset, LookupBoxNode(doc, tkhd).offset + 8 + 12);  // after the times
  EXPECT_EQ(id.size, 4u);
  expectMarked(id, "Track ID");
  QTest::keyClick(description, Qt::Key_Down);
  EXPECT_EQ(description->caret().line, trackId + 1);
  expectMarked(description->lineRange(trackId + 1), "the reserved word after it");

  // A byte of the track ID in the dump, digits or character: its line.
  const auto cell = doc.dump.CellOf(id.offset + 2);
  ASSERT_TRUE(cell);
  info->selectRange({static_cast<qsizetype>(cell->line), cell->hexColumn},
                    {static_cast<qsizetype>(cell->line), cell->hexColumn});
  EXPECT_EQ(description->caret().line, trackId);
  const auto next = doc.dump.CellOf(id.offset + 4);  // the reserved word after it
  ASSERT_TRUE(next);
  info->selectRange({static_cast<qsizetype>(next->line), next->charColumn},
                    {static_cast<qsizetype>(next->line), next->charColumn});
  EXPECT_EQ(description->caret().line, trackId + 1);
  // The root's summary dumps nothing: nothing is marked.
  window.TreeSelect(0);
  ShowSelectedNode(doc);
  EXPECT_FALSE(info->hasMarks());
}

TEST_F(WindowTest, CopyAndSelectAllOnBothPanes) {
  test::TempFile file(Counting(40));
  OpenFile(doc, file.path());
  LineBuffer description;
  description.append("Start offset : 0X00000000");
  description.append("Box Type : 한글");
  window.DescriptionSetLines(description);
  ReadMemory("0", "28");
  for (const char* name : {"BOX_Description", "FILEInfo"}) {
    LineView* pane = Pane(name);
    pane->setFocus();
    EXPECT_FALSE(Action("EditCopy1")->isEnabled()) << name;
    Action("EditSelectAll1")->trigger();
    EXPECT_TRUE(Action("EditCopy1")->isEnabled()) << name;
    Action("EditCopy1")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), pane->text()) << name;
  }
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("          00 01 02"));
}

}  // namespace
}  // namespace tav
