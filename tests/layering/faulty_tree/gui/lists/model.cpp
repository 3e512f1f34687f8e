// A list model that includes the browser, a room it is kept apart from.
#include "gui/browser/view.h"
