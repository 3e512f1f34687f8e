#include "harvest/harvest_paging.h"

#include <charconv>
#include <string>

#include "harvest/site_interface.h"
#include "net/http_request.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

// The integer a text starts with (after optional spaces and a sign); 0 when there is none.
long IntegerValue(const Text& text) {
  std::size_t i = text.find_first_not_of(" \t");
  if (i == Text::npos) return 0;
  if (text[i] == '+') ++i;
  long value = 0;
  std::from_chars(text.data() + i, text.data() + text.size(), value);
  return value;
}

}  // namespace

PagingEnd HarvestPages(const Text& url, Text cookies, const Text& formSuffix,
                       const PagingRules& rules, HarvestControls& controls, std::stop_token stop,
                       long maxPages) {
  long total = 0;
  Text previousContent;
  for (long page = 1;; ++page) {
    if (stop.stop_requested()) return PagingEnd::Stopped;
    if (page > maxPages) {
      controls.WriteLog("已获取"_gbk + std::to_string(maxPages) + "页仍未结束,停止获取"_gbk);
      return PagingEnd::Guarded;
    }
    Text body = "page=" + std::to_string(page) + formSuffix;
    Bytes answer = HttpRequest(url, kHttpPost, body, &cookies, nullptr, site::kRequestHeaders);
    // Closing the program ends the request in flight; its empty answer is no last page.
    if (stop.stop_requested()) return PagingEnd::Stopped;
    JsonDocument doc;
    if (!doc.Parse(Utf8ToGbk(answer))) return PagingEnd::Ended;
    for (const Text& step : rules.path) doc = doc.GetDocument(step);

    long t = IntegerValue(doc.GetText(site::kTotalCountField));
    if (total == 0 && (t != 0 || rules.logZeroTotal)) {
      total = t;
      controls.WriteLog("当前共检索到"_gbk + std::to_string(total) + rules.countLineEnd);
    }

    int n = doc.MemberCount(site::kContentField);
    if (n <= 0) return PagingEnd::Ended;
    // A site that answers every page number with the same page would never end.
    Text content = doc.GetText(site::kContentField, true);
    if (page > 1 && content == previousContent) {
      controls.WriteLog("第"_gbk + std::to_string(page) + "页与上一页相同,停止获取"_gbk);
      return PagingEnd::Guarded;
    }
    previousContent = std::move(content);
    rules.takeEntries(doc, n);
  }
}

}  // namespace cheyu
