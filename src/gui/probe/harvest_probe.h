#pragma once
// Whole-app test commands for the lists the harvest fills (only when the test probe is on):
//   rows LIST NAME     NAME.json: the rows of the table view LIST, each {"cells": [...],
//                      "checked", "background": "#rrggbb" or ""} as the view shows them
//   tick LIST ROWS     ticks the rows ("0,1,5" or "all") of LIST as a click on the box would
//   row LIST ROW       makes row ROW of LIST current, as a click on it
//   overdue NAME       NAME.json: the entries of the OverdueSet, in order
//   tab TABS INDEX     makes page INDEX of the tab widget TABS current, as a click on its tab
//   combo BOX INDEX    makes item INDEX of the combo box BOX current (-1: none)
namespace cheyu {

class AppState;

void InstallHarvestProbe(AppState& state);

}  // namespace cheyu
