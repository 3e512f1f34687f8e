// The window as a Chinese user meets it, started under LANG=C: Qt's own texts in Chinese, the
// number-file dialog, columns that widen to their content, the splitter and the keys.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "files/file_io.h"
#include "gui/base/translations.h"
#include "gui/eventually.h"
#include "gui/window_fixture.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

bool HasChinese(const QString& text) {
  for (QChar c : text) {
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
  }
  return false;
}

// Runs `answer` on the next modal dialog of type D once it shows (the caller then runs the
// command that opens it). A dialog that is still open after its answer (its button would not
// take the name) is noted in `refused` and cancelled, so the test cannot hang on it.
template <class D>
void WhenShown(std::function<void(D*)> answer, QStringList* refused) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, answer, refused] {
    if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        dialog && dialog->isVisible()) {
      timer->stop();
      timer->deleteLater();
      answer(dialog);
      if (dialog->isVisible()) {
        *refused << QStringLiteral("the dialog did not accept the name");
        dialog->reject();
      }
    }
  });
  timer->start(20);
}

// The dialog's Open or Save button, as the user clicks it.
void Accept(QFileDialog* dialog) {
  auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
  for (QAbstractButton* b : buttons->buttons()) {
    if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) b->click();
  }
}

TEST(QtTextsTest, StandardButtonsEditMenusAndFileDialogAreChinese) {
  ASSERT_EQ(QLocale::system().language(), QLocale::C);  // started under LANG=C
  EXPECT_EQ(QLocale().name(), "zh_CN");

  QMessageBox box(QMessageBox::NoIcon, "t", "x",
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
  for (QAbstractButton* b : box.buttons()) {
    EXPECT_TRUE(HasChinese(b->text())) << b->text().toStdString();
  }

  QLineEdit edit;
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  for (QAction* a : menu->actions()) {
    if (!a->isSeparator()) {
      EXPECT_TRUE(HasChinese(a->text())) << a->text().toStdString();
    }
  }

  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
    auto* label = dialog.findChild<QLabel*>(name);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_TRUE(HasChinese(label->text())) << label->text().toStdString();
  }
  for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
    if (!b->text().isEmpty()) {
      EXPECT_TRUE(HasChinese(b->text())) << b->text().toStdString();
    }
  }
}

struct ChineseWindowTest : test::WindowFixture {
  QFileDialog* fileDialog() { return window->fileDialog(); }
  void Trigger(QMenu* menu, const char* item) {
    for (QAction* a : menu->actions()) {
      if (a->objectName() == QString::fromUtf8(item)) a->trigger();
    }
  }
  QAbstractItemModel& queryView() { return *window->queryList()->model(); }
  // A picture of the window into CHEYU_ARTIFACTS, when that is set.
  void SavePicture(const QString& name) {
    QString folder = qEnvironmentVariable("CHEYU_ARTIFACTS");
    if (folder.isEmpty()) return;
    window->noticePanel()->hide();
    QApplication::processEvents();  // the layout follows the hidden panel before the picture
    window->grab().save(QDir(folder).filePath(name));
  }

  // A message box of Qt's own (as "File not found") is recorded and closed.
  void SetUp() override {
    test::WindowFixture::SetUp();
    QObject::connect(&watchdog, &QTimer::timeout, &watchdog, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        unexpected << box->text();
        box->reject();
      }
    });
    watchdog.start(50);
  }
  QStringList unexpected;
  QTimer watchdog;
};

// The import takes a file whose name has no ".txt"; both dialogs open in the documents folder
// the first time and in the folder last used after that.
TEST_F(ChineseWindowTest, ImportDialogOpensANameWithoutTxtAndExportKeepsItsFilter) {
  namespace fs = std::filesystem;
  const QString documents = QDir::home().filePath("Documents");
  QDir().mkpath(documents);
  const test::TempDir otherDir("cheyu-numbers");
  const QString otherPath = QString::fromStdString(otherDir.utf8());
  test::WriteFile(otherDir.path() / "numbers", Gbk("京A12345\r\n京B67890\r\n"));

  QString startedIn;
  QStringList importFilters;
  QString importSuffix;
  WhenShown<QFileDialog>(
      [&](QFileDialog* d) {
        startedIn = d->directory().absolutePath();
        importFilters = d->nameFilters();
        importSuffix = d->defaultSuffix();
        d->setDirectory(otherPath);
        d->findChild<QLineEdit*>("fileNameEdit")->setText("numbers");
        Accept(d);
      },
      &unexpected);
  Trigger(window->queryMenu(), "导入号码[一行一个]");
  EXPECT_EQ(startedIn, QDir(documents).absolutePath());
  EXPECT_EQ(importFilters, QStringList({QString::fromUtf8("文本文件（*.txt） (*.txt)"),
                                        QString::fromUtf8("所有文件 (*)")}));
  EXPECT_EQ(importSuffix, "");
  ASSERT_EVENTUALLY_EQ(queryView().rowCount(), 2);
  EXPECT_EQ(queryView().index(1, 1).data().toString(), QString::fromUtf8("京B67890"));
  EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join("; ").toStdString();

  QStringList exportFilters;
  QString exportSuffix;
  WhenShown<QFileDialog>(
      [&](QFileDialog* d) {
        startedIn = d->directory().absolutePath();
        exportFilters = d->nameFilters();
        exportSuffix = d->defaultSuffix();
        d->findChild<QLineEdit*>("fileNameEdit")->setText("out");
        Accept(d);
      },
      &unexpected);
  state.queries().SetChecked(0, true);
  Trigger(window->queryMenu(), "导出选中");
  EXPECT_EQ(startedIn, QDir(otherPath).absolutePath());
  EXPECT_EQ(exportFilters, QStringList({QString::fromUtf8("文本文件（*.txt） (*.txt)")}));
  EXPECT_EQ(exportSuffix, "txt");
  const QString written = QDir(otherPath).filePath("out.txt");
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0], QString::fromUtf8("温馨提示：|已导出到>") + written);
  EXPECT_EQ(ReadWholeFile(fs::path(written.toStdString())), Gbk("京A12345\r\n"));
  EXPECT_EQ(state.numberFileFolder().Get(), QDir(otherPath).absolutePath().toStdString());
}

TEST_F(ChineseWindowTest, ColumnsWidenToTheirContentAndLongAnswersShowWhole) {
  QTableView* view = window->queryList();
  window->tabs()->setCurrentIndex(2);
  std::vector<Text> plates(1200, Gbk("京A12345"));
  state.queries().Append(plates, "d", RowNumbering::OneBased);
  const Text longAnswer(300, 'x');
  state.queries().SetNote(0, longAnswer);
  ASSERT_EVENTUALLY_EQ(queryView().rowCount(), 1200);
  view->scrollToBottom();
  // "1200" and the check box in front of it fit into the Id column.
  const int idNeeds = view->fontMetrics().horizontalAdvance("1200") +
                      view->style()->pixelMetric(QStyle::PM_IndicatorWidth);
  ASSERT_EVENTUALLY(view->columnWidth(0) > 50 && view->columnWidth(0) >= idNeeds);
  EXPECT_EQ(view->columnWidth(2), 190);  // the last column keeps its width...
  EXPECT_EQ(queryView().index(0, 2).data(Qt::ToolTipRole).toString(),
            QString::fromStdString(longAnswer));  // ...and shows a cut text whole

  SavePicture("query_list_widened.png");

  Trigger(window->queryMenu(), "全部删除");
  ASSERT_EVENTUALLY_EQ(view->columnWidth(0), 50);
}

TEST_F(ChineseWindowTest, SplitterBetweenTabsAndLogAndALeastUsableSize) {
  auto* splitter = window->findChild<QSplitter*>("tabsAndLog");
  ASSERT_NE(splitter, nullptr);
  EXPECT_EQ(splitter->widget(0), window->tabs());
  QList<int> sizes = splitter->sizes();
  ASSERT_EQ(sizes.size(), 2);
  EXPECT_NEAR(double(sizes[0]) / (sizes[0] + sizes[1]), 472.0 / 840, 0.02);

  window->resize(100, 100);
  ASSERT_EVENTUALLY(window->width() >= 760 && window->height() >= 600);
  for (int tab : {0, 1, 2}) {
    window->tabs()->setCurrentIndex(tab);
    SavePicture(QString("main_window_least_tab%1.png").arg(tab));
  }
  // At the least size every button still shows its whole text.
  for (QPushButton* b : window->findChildren<QPushButton*>()) {
    if (b->text().isEmpty() || !b->isVisibleTo(window.get())) continue;
    EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << b->text().toStdString();
  }
}

TEST_F(ChineseWindowTest, KeysRunTheirCommands) {
  // Enter in 包含 runs 筛选号牌.
  QTest::keyClick(window->includeEdit(), Qt::Key_Return);
  ASSERT_EVENTUALLY_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0], QString::fromUtf8("温馨提示：|筛选完毕！"));

  QueryList& list = state.queries();
  list.Append(std::vector<Text>{"p0", "p1", "p2"}, "d", RowNumbering::OneBased);
  QTableView* view = window->queryList();
  window->tabs()->setCurrentIndex(2);
  ASSERT_EVENTUALLY_EQ(queryView().rowCount(), 3);
  view->setFocus();

  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(list.Checked(0) && list.Checked(1) && list.Checked(2));

  view->selectRow(2);
  view->selectionModel()->select(queryView().index(0, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "p0\np2");

  list.SetChecked(1, false);
  answer = false;  // "No": nothing is deleted
  QTest::keyClick(view, Qt::Key_Delete);
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_EQ(boxes[1], QString::fromUtf8("温馨提示：|确定删除勾选的2个号码吗？"));
  EXPECT_EQ(list.Size(), 3u);
  answer = true;
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(list.Size(), 1u);
  EXPECT_EQ(queryView().index(0, 1).data().toString(), "p1");
  // A highlighted row that is not ticked is not deleted, and the box says so.
  view->selectRow(0);
  QTest::keyClick(view, Qt::Key_Delete);
  ASSERT_EVENTUALLY_EQ(boxes.size(), 4);
  EXPECT_EQ(boxes[3],
            QString::fromUtf8("温馨提示：|没有勾选的号码，未删除任何号码。删除键只删除勾选"
                              "的号码，选中（高亮）的行不会删除。"));
  EXPECT_EQ(list.Size(), 1u);

  state.segments().Append("A1B300 ~ A1B399", "d");
  window->tabs()->setCurrentIndex(1);
  window->segmentList()->setFocus();
  QTest::keyClick(window->segmentList(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(state.segments().Checked(0));

  // Enter in 号码规律 runs 筛选号牌 too: here rules that cannot be read, so the click's refusal.
  const auto shown = boxes.size();
  window->patternEdit()->setText(QString::fromUtf8("ＸＸ－８８"));
  QTest::keyClick(window->patternEdit(), Qt::Key_Return);
  ASSERT_EVENTUALLY_EQ(boxes.size(), shown + 1);
  EXPECT_EQ(boxes.back(),
            QString::fromUtf8("温馨提示：|号码规律“ＸＸ－８８”的第3个字符“－”无法识别：只能用"
                              "A-F、X、数字、字母、尾号N、顺子、豹子、不含N"));
}

}  // namespace
}  // namespace cheyu

// Started as under LANG=C, in a home of its own (its documents folder is where the file dialog
// first opens).
int main(int argc, char** argv) {
  ::setenv("LANG", "C", 1);
  ::setenv("LC_ALL", "C", 1);
  ::unsetenv("LANGUAGE");
  ::unsetenv("XDG_CONFIG_HOME");
  const std::string home = cheyu::test::MakeTempDir("cheyu-home");
  ::setenv("HOME", home.c_str(), 1);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  cheyu::UseChineseTexts(app);
  int rc = RUN_ALL_TESTS();
  std::filesystem::remove_all(cheyu::PathFromUtf8(home));
  return rc;
}
