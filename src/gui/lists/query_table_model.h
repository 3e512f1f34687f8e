#pragma once
// 超级列表框3 over the core QueryList, with the columns of kQueryColumns; a coloured cell paints
// its colour behind its text colour, every other cell black text on the list's own background.
#include <QColor>

#include <vector>

#include "gui/lists/row_store_model.h"
#include "lists/query_list.h"
#include "lists/shortlist.h"

namespace cheyu {

class QueryTableModel : public RowStoreModel {
  Q_OBJECT

 public:
  // With `shortlist`, the 靓号分 column marks starred plates with ★ and shows their notes.
  explicit QueryTableModel(QueryList& list, QObject* parent = nullptr,
                           const Shortlist* shortlist = nullptr);
  ~QueryTableModel() override;

  // 我的数字 changed: the 靓号分 column is painted anew.
  void SetMyNumbers(const Text& text);
  // The shortlist changed: the stars are painted anew.
  void StarsChanged();

 protected:
  std::size_t StoreSize() const override { return list_.Size(); }
  Text CellText(std::size_t row, int column) const override;
  bool RowChecked(std::size_t row) const override { return list_.Checked(row); }
  void SetRowChecked(std::size_t row, bool checked) override { list_.SetChecked(row, checked); }
  QVariant OtherData(std::size_t row, int column, int role) const override;

 private:
  QueryList& list_;
  const Shortlist* shortlist_;
  std::vector<Text> myNumbers_;
};

// A colour value 0x00BBGGRR as a QColor.
QColor ToQColor(Colour colour);

}  // namespace cheyu
