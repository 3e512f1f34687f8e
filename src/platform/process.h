#pragma once
// Starting programs: the new copy after an update, and the detached clean-up that removes
// the old executable once this process has ended.
#include <string>

namespace cheyu {

// Starts the program at `path` (UTF-8) without arguments, in its own session with a normal
// window, and waits at most `readyWaitMs` for it to become ready for input (not for its end).
// Returns the new process id, or -1 when it could not be started.
long StartProgram(const std::string& path, int readyWaitMs);

// Starts, hidden and not waited for, a shell that waits about three seconds and then deletes
// `oldPath`. The path is handed over as an argument (quoted on Windows), never spliced into
// command text. Returns the shell's process id, or -1.
long StartDetachedCleanup(const std::string& oldPath);

// Lets another process of this user put its window in front (Windows keeps the foreground for
// the process the user last used, this one); nothing elsewhere.
void AllowOtherProcessToComeForward();

// Renames `from` to `to` only when `to` does not exist; false otherwise or on failure.
bool RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace cheyu
