#pragma once
// Whole-app test commands for the embedded browser (only when the test probe is on):
//   browser-js SCRIPT    runs SCRIPT in the page's own world; its result goes to browser-js.txt
//   browser-state NAME   NAME.json: {"url", "loading", "snapshot": the page snapshot or null}
//   browser-open URL     a plain navigation
namespace cheyu {

class BrowserView;

void InstallBrowserProbe(BrowserView* view);

}  // namespace cheyu
