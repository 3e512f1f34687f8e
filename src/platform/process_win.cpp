// Windows: CreateProcessW with WaitForInputIdle, and the "cmd /c ping … & del" clean-up.
#include <windows.h>

#include "platform/process.h"
#include "platform/wide_win.h"

namespace cheyu {
namespace {

long Create(const std::wstring& application, std::wstring commandLine, DWORD flags, WORD show,
            int readyWaitMs) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = show;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(application.empty() ? nullptr : application.c_str(), commandLine.data(),
                      nullptr, nullptr, FALSE, flags, nullptr, nullptr, &si, &pi)) {
    return -1;
  }
  if (readyWaitMs > 0) WaitForInputIdle(pi.hProcess, static_cast<DWORD>(readyWaitMs));
  long id = static_cast<long>(pi.dwProcessId);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return id;
}

}  // namespace

long StartProgram(const std::string& path, int readyWaitMs) {
  const std::optional<std::wstring> exe = Wide(path);
  if (!exe || exe->empty()) return -1;
  return Create(*exe, L"\"" + *exe + L"\"", 0, SW_SHOWNORMAL, readyWaitMs);
}

long StartDetachedCleanup(const std::string& oldPath) {
  // A path cannot hold a double quote on Windows, so quoting it keeps it one argument.
  // 192.0.2.1 (a documentation address) never answers, so ping waits its full 3000 ms.
  const std::optional<std::wstring> old = Wide(oldPath);
  if (!old || old->empty()) return -1;
  std::wstring command = L"cmd /c ping 192.0.2.1 -n 1 -w 3000 & del \"" + *old + L"\"";
  return Create(L"", command, CREATE_NO_WINDOW, SW_HIDE, 0);
}

void AllowOtherProcessToComeForward() { AllowSetForegroundWindow(ASFW_ANY); }

bool RenameNoReplace(const std::string& from, const std::string& to) {
  // MoveFileExW without MOVEFILE_REPLACE_EXISTING fails when the target exists.
  const std::optional<std::wstring> source = Wide(from), target = Wide(to);
  return source && target && MoveFileExW(source->c_str(), target->c_str(), 0) != 0;
}

}  // namespace cheyu
