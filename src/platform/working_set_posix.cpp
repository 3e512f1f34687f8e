#include <malloc.h>

#include "platform/working_set.h"

namespace cheyu {

void TrimWorkingSet() { malloc_trim(0); }

}  // namespace cheyu
