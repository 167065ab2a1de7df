// The tree filter: the box above the tree takes a type ("trun"), a path
// ("moov/trak/*/stsd/*") or a byte ("offset:0x1234"); the nodes that match
// are shown with their ancestors and the count of matches beside the box.
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "core/node_filter.h"
#include "core/node_info.h"
#include "ui/main_window.h"
#include "ui/node_tree_model.h"
#include "ui/node_tree_view.h"
#include "ui/window_helpers.h"

namespace tav {

int MainWindow::FilterTree(const QString& text) {
  const NodeFilter filter = ParseNodeFilter(text.toStdString());
  if (filter.kind == NodeFilter::Kind::kNone || !loaded_) {
    treeView_->setShownNodes({});
    filterCount_->clear();
    return -1;
  }
  const int offsetNode =
      filter.kind == NodeFilter::Kind::kOffset ? InnermostNodeAt(*doc_, filter.offset) : -1;
  NodeFilterResult result = MatchNodes(doc_->tree, filter, offsetNode);
  treeView_->setShownNodes(std::move(result.shown));
  filterCount_->setText(!filter.valid ? QString("not an offset")
                        : result.matches == 1 ? QString("1 match")
                                              : QString("%L1 matches").arg(result.matches));
  const int current = treeView_->currentNode();
  if (current >= 0 && treeView_->rowOfNode(current) >= 0)
    treeView_->scrollTo(treeModel_->indexOf(current));
  return static_cast<int>(result.matches);
}

void MainWindow::createFilter(QWidget* parent) {
  filterEdit_ = new QLineEdit(parent);
  filterEdit_->setObjectName("TreeFilter1");
  filterEdit_->setPlaceholderText("Filter: type, moov/trak/*/stsd/* or offset:0x1234");
  filterEdit_->setClearButtonEnabled(true);
  SetHint(filterEdit_,
          "Filter|Shows the nodes of a type, of a path of types (* for any) or holding an offset");
  filterCount_ = new QLabel(parent);
  filterCount_->setObjectName("TreeFilterCount");
  // Typing is not held up by a tree of a million nodes: the filter runs
  // when the typing pauses.
  auto* timer = new QTimer(this);
  timer->setSingleShot(true);
  timer->setInterval(150);
  connect(filterEdit_, &QLineEdit::textChanged, timer, qOverload<>(&QTimer::start));
  connect(timer, &QTimer::timeout, this, [this] { FilterTree(filterEdit_->text()); });
}

}  // namespace tav
