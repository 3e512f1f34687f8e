#pragma once
// Where page access gets its snapshot from: the shown page in the GUI, a fixed one in tests.
#include <optional>
#include <utility>

#include "harvest/dom_snapshot.h"

namespace cheyu {

class DocumentPort {
 public:
  virtual ~DocumentPort() = default;
  // The current page; none when no document can be reached (nothing shown, no answer).
  virtual std::optional<DomSnapshot> TakeSnapshot() = 0;
};

// A source that always gives the same snapshot.
class FixedDocument : public DocumentPort {
 public:
  explicit FixedDocument(std::optional<DomSnapshot> snapshot) : snapshot_(std::move(snapshot)) {}
  std::optional<DomSnapshot> TakeSnapshot() override { return snapshot_; }

 private:
  std::optional<DomSnapshot> snapshot_;
};

}  // namespace cheyu
