// cheyu-cli reaching into the Qt program.
#include "gui/window/main_window.h"
