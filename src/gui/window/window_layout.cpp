#include "gui/window/window_layout.h"

#include <QMainWindow>
#include <QSplitter>

namespace cheyu {
namespace {

// Below this the tabs' rows of buttons squeeze their texts and the lists show too few rows: at
// this size both lists show at least eight rows under the filter inputs with their rule text and
// between the counts and the progress line of a long run and the plate's preview under the
// list; the notice panel (at 76, 220; 328 × 264) fits inside it.
constexpr int kLeastWidth = 760;
constexpr int kLeastHeight = 640;
// Neither side of the splitter goes narrower than this.
constexpr int kLeastTabsWidth = 420;
constexpr int kLeastLogWidth = 200;

}  // namespace

QSplitter* SideBySide(QWidget* left, QWidget* right, int leftShare, int rightShare) {
  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->setObjectName(QStringLiteral("tabsAndLog"));
  splitter->addWidget(left);
  splitter->addWidget(right);
  splitter->setChildrenCollapsible(false);
  splitter->setStretchFactor(0, leftShare);
  splitter->setStretchFactor(1, rightShare);
  splitter->setSizes({leftShare, rightShare});
  left->setMinimumWidth(kLeastTabsWidth);
  right->setMinimumWidth(kLeastLogWidth);
  return splitter;
}

void KeepUsableSize(QMainWindow& window) { window.setMinimumSize(kLeastWidth, kLeastHeight); }

}  // namespace cheyu
