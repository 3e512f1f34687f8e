#include "gui/base/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "gui/base/qt_text.h"
#include "lists/number_file_folder.h"

namespace cheyu {
namespace {

// The user's folder of `kind`, else the home folder.
QString UserFolder(QStandardPaths::StandardLocation kind) {
  QString folder = QStandardPaths::writableLocation(kind);
  return folder.isEmpty() || !QFileInfo(folder).isDir() ? QDir::homePath() : folder;
}

QString StartFolder(const NumberFileFolder& folder) {
  QString last = QString::fromStdString(folder.Get());
  if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
  return UserFolder(QStandardPaths::DocumentsLocation);
}

}  // namespace

std::optional<QString> ChooseNumberFile(QFileDialog& dialog, bool save, NumberFileFolder& folder) {
  const QString textFiles = Ui("文本文件（*.txt） (*.txt)");
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (save) {
    dialog.setNameFilters({textFiles});
    dialog.setDefaultSuffix(QStringLiteral("txt"));
  } else {
    // No default extension: it would turn a chosen "numbers" into a missing "numbers.txt".
    dialog.setNameFilters({textFiles, Ui("所有文件 (*)")});
    dialog.setDefaultSuffix(QString());
  }
  dialog.selectNameFilter(textFiles);
  dialog.setDirectory(StartFolder(folder));
  dialog.selectFile(QString());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  QString chosen = dialog.selectedFiles().first();
  folder.Set(QFileInfo(chosen).absolutePath().toStdString());
  return chosen;
}

std::optional<QString> ChooseTableFile(QWidget* owner, NumberFileFolder& folder) {
  QString name = QFileDialog::getSaveFileName(owner, Ui("导出为表格(CSV)"), StartFolder(folder),
                                              Ui("表格文件（*.csv） (*.csv)"));
  if (name.isEmpty()) return std::nullopt;
  folder.Set(QFileInfo(name).absolutePath().toStdString());
  return name;
}

std::optional<QString> ChooseSharePicture(QWidget* owner, const QString& name, QString& folder) {
  const QString start = !folder.isEmpty() && QFileInfo(folder).isDir()
                            ? folder
                            : UserFolder(QStandardPaths::PicturesLocation);
  QFileDialog dialog(owner, Ui("分享收藏"));
  dialog.setObjectName(QStringLiteral("对话框_分享收藏"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(Ui("PNG图片（*.png） (*.png)"));
  dialog.setDefaultSuffix(QStringLiteral("png"));
  dialog.setDirectory(start);
  dialog.selectFile(name);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  QString chosen = dialog.selectedFiles().first();
  folder = QFileInfo(chosen).absolutePath();
  return chosen;
}

std::filesystem::path ToPath(const QString& name) {
  QByteArray utf8 = name.toUtf8();
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace cheyu
