#include "app/clicks/list_clicks.h"

#include <functional>
#include <utility>

#include "app/results/csv_export.h"

namespace cheyu {

void FilterClick(AppState& state, FilterInputs inputs,
                 const std::shared_ptr<FilterPort>& controls) {
  if (!inputs.log) inputs.log = [&state](const Text& line) { state.log().WriteLog(line); };
  OnFilterClicked(inputs, state.segments(), state.queries(), *controls,
                  [&state, keep = controls](std::function<void()> work) {
                    state.StartWorker([work = std::move(work), keep] { work(); });
                  });
}

void ImportClick(AppState& state, const std::filesystem::path& chosen) {
  QueryList& list = state.queries();
  state.StartWorker([chosen, &list] { ImportNumberFile(chosen, list); });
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
