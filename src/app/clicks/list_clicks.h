#pragma once
// The clicks on the lists' commands that read or write beyond the lists: the filter button
// 超级按钮_筛选号牌, the import and the exports (number files and the table). The window forwards
// each click (and the file its dialog chose); what runs on a worker of the AppState is decided
// here.
#include <filesystem>
#include <memory>

#include "app/state/app_state.h"
#include "candidates/candidate_generation.h"
#include "candidates/filter_port.h"
#include "lists/number_file.h"
#include "text/message_port.h"

namespace cheyu {

// 超级按钮_筛选号牌 with the texts the click read: the filter runs on a worker. The controls are
// shared with the worker, which may outlive the window.
void FilterClick(AppState& state, FilterInputs inputs, const std::shared_ptr<FilterPort>& controls);

// "导入号码[一行一个]" with the chosen file: read into 超级列表框3 on a worker.
void ImportClick(AppState& state, const std::filesystem::path& chosen);

// An export with the chosen file: "导出选中" writes before the click returns, "导出失败号码" and
// 超级按钮_导出号牌 on a worker; each reports through `messages`.
void ExportClick(AppState& state, ExportSelection selection, const std::filesystem::path& chosen,
                 const std::shared_ptr<MessagePort>& messages);

// "导出为表格(CSV)" with the chosen file: the table is written on a worker and reported through
// `messages`.
void TableExportClick(AppState& state, const std::filesystem::path& chosen,
                      const std::shared_ptr<MessagePort>& messages);

}  // namespace cheyu
