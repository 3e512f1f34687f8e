#include <windows.h>

#include "platform/working_set.h"

namespace cheyu {

void TrimWorkingSet() { SetProcessWorkingSetSize(GetCurrentProcess(), 50000, 100000); }

}  // namespace cheyu
