// cheyu-cli reaching into the Qt program.
#include "gui/main_window.h"
