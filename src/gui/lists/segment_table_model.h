#pragma once
// 超级列表框1 over the core SegmentList, with the columns of kSegmentColumns.
#include "gui/lists/row_store_model.h"
#include "lists/segment_list.h"

namespace cheyu {

class SegmentTableModel : public RowStoreModel {
  Q_OBJECT

 public:
  explicit SegmentTableModel(SegmentList& list, QObject* parent = nullptr);
  ~SegmentTableModel() override;

 protected:
  std::size_t StoreSize() const override { return list_.Size(); }
  Text CellText(std::size_t row, int column) const override { return list_.CellText(row, column); }
  bool RowChecked(std::size_t row) const override { return list_.Checked(row); }
  void SetRowChecked(std::size_t row, bool checked) override { list_.SetChecked(row, checked); }

 private:
  SegmentList& list_;
};

}  // namespace cheyu
