#pragma once
// The last session at start, read while the window already shows and answers: the lists fill
// when the rows are read, and the controls that work on the lists wait meanwhile, with
// "正在恢复…" in the log. Then the inputs come back and the session store's boxes show.
#include <string>

namespace cheyu {

class MainWindow;

// `directory` is the data directory (UTF-8) that holds the session file.
void RestoreSessionAfterShow(MainWindow& window, const std::string& directory);

}  // namespace cheyu
