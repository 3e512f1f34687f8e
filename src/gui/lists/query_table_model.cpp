#include "gui/lists/query_table_model.h"

#include <QBrush>

#include "gui/base/qt_text.h"

namespace cheyu {

QColor ToQColor(Colour colour) {
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QueryTableModel::QueryTableModel(QueryList& list, QObject* parent)
    : RowStoreModel(kQueryColumns, parent), list_(list) {
  list_.AddObserver(this);
  Sync();
}

QueryTableModel::~QueryTableModel() { list_.RemoveObserver(this); }

QVariant QueryTableModel::OtherData(std::size_t row, int column, int role) const {
  switch (role) {
    case Qt::BackgroundRole:
      if (auto c = list_.CellColourAt(row, column)) return QBrush(ToQColor(c->background));
      return {};
    case Qt::ForegroundRole:
      if (auto c = list_.CellColourAt(row, column)) return QBrush(ToQColor(c->text));
      return QBrush(Qt::black);
    case Qt::ToolTipRole:
      // Column 2 may hold a long answer of the query service, cut at the column's edge.
      if (column == kNoteColumn) return ToQString(list_.CellText(row, column));
      return {};
    default:
      return {};
  }
}

}  // namespace cheyu
