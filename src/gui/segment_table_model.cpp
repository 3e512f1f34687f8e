#include "gui/segment_table_model.h"

namespace cheyu {

SegmentTableModel::SegmentTableModel(SegmentList& list, QObject* parent)
    : RowStoreModel({{"号段", 200}, {"投放时间", 160}}, parent), list_(list) {
  list_.AddObserver(this);
  Sync();
}

SegmentTableModel::~SegmentTableModel() { list_.RemoveObserver(this); }

}  // namespace cheyu
