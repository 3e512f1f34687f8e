#pragma once

namespace cheyu {

// Hands unused memory back to the system (Windows: working set 50000..100000 bytes).
void TrimWorkingSet();

}  // namespace cheyu
