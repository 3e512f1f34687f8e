#pragma once
// The keys of the main window: Enter in 包含 / 不包含 runs 筛选号牌; in a list, Ctrl+A ticks every
// row (the menu's "全选"), Ctrl+C copies the plates of the selected rows, and Delete in the query
// list runs "删除选中" once the user has confirmed it.
namespace cheyu {

class MainWindow;

void InstallKeyboardShortcuts(MainWindow& window);

}  // namespace cheyu
