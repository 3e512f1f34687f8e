#include "gui/lists/segment_table_model.h"

namespace cheyu {

SegmentTableModel::SegmentTableModel(SegmentList& list, QObject* parent)
    : RowStoreModel(kSegmentColumns, parent), list_(list) {
  list_.AddObserver(this);
  Sync();
}

SegmentTableModel::~SegmentTableModel() { list_.RemoveObserver(this); }

}  // namespace cheyu
