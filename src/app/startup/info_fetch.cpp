#include "app/startup/info_fetch.h"

#include <algorithm>
#include <string>

#include "net/http_request.h"
#include "text/encoding.h"

namespace cheyu {

int ParseLineCount(std::string_view answer) {
  long long n = 0;
  // A service script saved with a byte-order mark sends the mark before its number.
  for (char c : WithoutUtf8Mark(answer)) {
    if (c < '0' || c > '9') break;
    n = std::min<long long>(n * 10 + (c - '0'), kMaxQueryLines);
  }
  return static_cast<int>(n);
}

std::vector<Text> QueryLineEntries(int count) {
  std::vector<Text> entries;
  const Text word = "线路"_gbk;
  for (int n = 1; n <= count; ++n)
    entries.push_back("   " + word + "[ " + std::to_string(n) + " ]");
  return entries;
}

void InfoFetch(AppState& state, ShellPort& controls, std::stop_token stop) {
  OperationLog& log = state.log();
  const Text& base = state.settings().infoServiceBase;
  // Each fetch is a plain GET of the address alone; the body is GBK as it came.
  auto fetch = [&base](const char* path) {
    return base.empty() ? Bytes() : HttpRequest(base + path);
  };

  log.WriteLog(Text(41, '-'), false);
  log.WriteLog(fetch("/GetText.php"), false);
  log.WriteLog("----实际以官方查询为准，数据仅供参考-----"_gbk, false);
  if (base.empty()) {
    log.WriteLog("信息服务地址未设置（CHEYU_INFO_BASE），未取得公告和查询线路"_gbk, false);
  }
  if (stop.stop_requested()) return;  // closing: the second fetch would only hold the exit
  controls.SetQueryLineEntries(QueryLineEntries(ParseLineCount(fetch("/GetLine.php"))));
  controls.SetNoticeText(state.Release().noticeText);
}

}  // namespace cheyu
