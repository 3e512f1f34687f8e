// A panel that reaches into another panel.
#include "gui/panels/a_panel.h"
#include "gui/panels/b_panel.h"
