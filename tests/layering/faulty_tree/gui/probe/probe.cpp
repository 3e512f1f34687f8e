// A probe that knows a panel.
#include "gui/panels/a_panel.h"
