#pragma once
// The session store's boxes over the main window: what opening the session file found (it can
// only be read this time, or a damaged file was moved aside) once the window shows, and a disk
// that stops taking writes while the program runs. The log has each line already.
namespace cheyu {

class MainWindow;
class SessionStore;

void ShowSessionNotices(MainWindow& window, SessionStore* store);

}  // namespace cheyu
