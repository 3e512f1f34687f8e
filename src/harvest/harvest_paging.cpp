#include "harvest/harvest_paging.h"

#include <charconv>
#include <string>

#include "harvest/site_interface.h"
#include "net/http_request.h"
#include "net/http_status.h"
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

std::optional<HarvestPage> ReadHarvestPage(const Bytes& answer, const std::vector<Text>& path) {
  // The page is parsed once and stepped down in place; only the fields read become GBK.
  HarvestPage page;
  JsonDocument& doc = page.content;
  if (!doc.ParseUtf8(WithoutUtf8Mark(answer))) return std::nullopt;
  for (const Text& step : path) {
    if (doc.TypeOf(step) != kJsonObject) return std::nullopt;
    doc.StepDown(step);
  }
  if (doc.TypeOf({}) != kJsonObject) return std::nullopt;
  const JsonType contentType = doc.TypeOf(site::kContentField);
  if (contentType != kJsonNothing && contentType != kJsonArray) return std::nullopt;
  page.totalCount = doc.GetText(site::kTotalCountField);
  // The array is looked up by name once; its entries are then reached by index alone.
  doc.StepDown(site::kContentField);
  page.entries = doc.MemberCount();
  return page;
}

PagingResult HarvestPages(const Text& url, Text cookies, const Text& formSuffix,
                          const PagingRules& rules, HarvestPort& controls, std::stop_token stop,
                          long maxPages) {
  PagingResult result;
  long total = 0;
  JsonDocument previousContent;
  for (long page = 1;; ++page) {
    if (stop.stop_requested()) {
      result.end = PagingEnd::Stopped;
      return result;
    }
    if (page > maxPages) {
      controls.WriteLog("已获取"_gbk + std::to_string(maxPages) + "页仍未结束,停止获取"_gbk);
      result.end = PagingEnd::Guarded;
      return result;
    }
    Text body = "page=" + std::to_string(page) + formSuffix;
    Text headers;
    Bytes answer =
        HttpRequest(url, kHttpPost, body, &cookies, nullptr, site::kRequestHeaders, &headers);
    // Closing the program ends the request in flight; its empty answer is no last page.
    if (stop.stop_requested()) {
      result.end = PagingEnd::Stopped;
      return result;
    }
    // No answer, a failed request or a page that is not the site's JSON (the login page of an
    // expired session) is no end of the data: the caller says what was taken.
    std::optional<HarvestPage> read;
    const bool httpError = IsHttpError(HttpStatusOf(headers));
    if (!httpError) read = ReadHarvestPage(answer, rules.path);
    if (!read) {
      result.end = PagingEnd::Unreadable;
      result.answered = !httpError && !answer.empty();
      return result;
    }
    if (page == 1 && rules.firstPageRead) rules.firstPageRead();

    long t = IntegerValue(read->totalCount);
    if (total == 0 && (t != 0 || rules.logZeroTotal)) {
      total = t;
      controls.WriteLog("当前共检索到"_gbk + std::to_string(total) + rules.countLineEnd);
    }

    const int n = read->entries;
    if (n <= 0) {
      result.end = PagingEnd::Ended;
      return result;
    }
    // A site that answers every page number with the same page would never end.
    if (page > 1 && read->content == previousContent) {
      controls.WriteLog("第"_gbk + std::to_string(page) + "页与上一页相同,停止获取"_gbk);
      result.end = PagingEnd::Guarded;
      return result;
    }
    rules.takeEntries(read->content, n);
    previousContent = std::move(read->content);
    ++result.pagesTaken;
    result.entriesTaken += n;
  }
}

}  // namespace cheyu
