#pragma once
// 通用对话框1 set up for a number file: an import opens any existing file (a name without ".txt"
// included; "所有文件 (*)" is offered beside the text-file filter), an export saves with the
// text-file filter and the default extension ".txt". Both open in the folder last used, the
// first time in the user's documents folder.
#include <QString>
#include <filesystem>
#include <optional>

class QFileDialog;
class QWidget;

namespace cheyu {

class NumberFileFolder;

// Shows `dialog` for an export (save) or an import; the chosen file, nothing when cancelled.
// A chosen file's folder becomes the one the next dialog opens in.
std::optional<QString> ChooseNumberFile(QFileDialog& dialog, bool save, NumberFileFolder& folder);

// The save dialog of 导出为表格(CSV) over `owner`, in the folder last used for it; the chosen
// file, nothing when cancelled. The chosen file's folder becomes the next one.
std::optional<QString> ChooseTableFile(QWidget* owner, NumberFileFolder& folder);

// The save dialog of 分享收藏 (object name 对话框_分享收藏) over `owner`, proposing `name` in
// `folder` (empty: the user's pictures folder); the chosen file, nothing when cancelled. The
// chosen file's folder becomes `folder`.
std::optional<QString> ChooseSharePicture(QWidget* owner, const QString& name, QString& folder);

// A chosen file name as a path.
std::filesystem::path ToPath(const QString& name);

}  // namespace cheyu
