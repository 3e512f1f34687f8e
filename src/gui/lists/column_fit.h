#pragma once
// Columns that never cut their content: the widths a list has when this is installed are its
// least widths; a column widens as soon as a shown cell, or the list's last row (which carries
// the largest Id), needs more room, and all go back to their first widths when the list is
// emptied. The columns from `fitted` on (by default the last one) are left at their widths: a
// text cut there shows whole in its tooltip.
class QTableView;

namespace cheyu {

void KeepColumnsFitting(QTableView* view, int fitted = -1);

}  // namespace cheyu
