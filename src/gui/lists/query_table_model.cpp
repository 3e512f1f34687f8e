#include "gui/lists/query_table_model.h"

#include <QBrush>

#include <string>

#include "candidates/plate_score.h"
#include "gui/base/qt_text.h"
#include "text/encoding.h"

namespace cheyu {

QColor ToQColor(Colour colour) {
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QueryTableModel::QueryTableModel(QueryList& list, QObject* parent, const Shortlist* shortlist)
    : RowStoreModel(kQueryColumns, parent), list_(list), shortlist_(shortlist) {
  list_.AddObserver(this);
  Sync();
}

QueryTableModel::~QueryTableModel() { list_.RemoveObserver(this); }

void QueryTableModel::SetMyNumbers(const Text& text) {
  myNumbers_ = ReadMyNumbers(text);
  StarsChanged();
}

void QueryTableModel::StarsChanged() {
  if (rowCount() > 0) {
    emit dataChanged(index(0, kScoreColumn), index(rowCount() - 1, kScoreColumn));
  }
}

Text QueryTableModel::CellText(std::size_t row, int column) const {
  if (column != kScoreColumn) return list_.CellText(row, column);
  const Text plate = list_.Plate(row);
  Text text = std::to_string(ScoreOnly(plate, myNumbers_));
  if (shortlist_ && shortlist_->IsStarred(plate)) text = "★ "_gbk + text;
  return text;
}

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
      if (column == kScoreColumn) {
        // The reasons, then the note of a starred plate.
        const Text plate = list_.Plate(row);
        Text tip = ReasonsText(ScorePlate(plate, myNumbers_));
        if (shortlist_) {
          if (Text note = shortlist_->Note(plate); !note.empty()) {
            tip += (tip.empty() ? Text() : Text("\n")) + "备注："_gbk + note;
          }
        }
        if (!tip.empty()) return ToQString(tip);
      }
      return {};
    default:
      return {};
  }
}

}  // namespace cheyu
