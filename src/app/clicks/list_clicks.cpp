#include "app/clicks/list_clicks.h"

#include <functional>
#include <string>
#include <utility>

#include "app/results/csv_export.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

// What the import had to do to the file's text, so that no plate differs from the file unsaid.
void LogImport(OperationLog& log, const NumberFileReading& reading) {
  if (const NumberFileLayout& layout = reading.layout; layout.nulLine) {
    log.WriteLog("导入号码：第"_gbk + std::to_string(*layout.nulLine) +
                 "行有NUL字节，读到此为止，其后"_gbk + std::to_string(layout.unreadBytes) +
                 "字节未读入"_gbk);
  }
  if (reading.gbkLinesAfterMark > 0) {
    log.WriteLog("导入号码：文件以UTF-8标记开头，其中"_gbk +
                 std::to_string(reading.gbkLinesAfterMark) + "行不是UTF-8，已按GBK读入"_gbk);
  }
  if (reading.changedLines > 0) {
    log.WriteLog("导入号码："_gbk + std::to_string(reading.changedLines) +
                 "行含无法识别的字节或GBK没有的字符，已显示为“?”"_gbk);
  }
}

}  // namespace

void FilterClick(AppState& state, FilterInputs inputs,
                 const std::shared_ptr<FilterPort>& controls) {
  if (!inputs.log) inputs.log = [&state](const Text& line) { state.log().WriteLog(line); };
  OnFilterClicked(inputs, state.segments(), state.queries(), *controls,
                  [&state, keep = controls](std::function<void()> work) {
                    state.StartWorker([work = std::move(work), keep] { work(); });
                  });
}

void ImportClick(AppState& state, const std::filesystem::path& chosen) {
  state.StartWorker([chosen, &state] {
    if (std::optional<NumberFileReading> reading = ImportNumberFile(chosen, state.queries())) {
      LogImport(state.log(), *reading);
    }
  });
}

void ExportClick(AppState& state, ExportSelection selection, const std::filesystem::path& chosen,
                 const std::shared_ptr<MessagePort>& messages) {
  QueryList& list = state.queries();
  if (selection == ExportSelection::Ticked) {
    ExportNumbers(list, selection, chosen, *messages);
    return;
  }
  state.StartWorker(
      [selection, chosen, &list, messages] { ExportNumbers(list, selection, chosen, *messages); });
}

void TableExportClick(AppState& state, const std::filesystem::path& chosen,
                      const std::shared_ptr<MessagePort>& messages) {
  QueryList& list = state.queries();
  state.StartWorker([chosen, &list, messages] { ExportCsv(list, chosen, *messages); });
}

}  // namespace cheyu
