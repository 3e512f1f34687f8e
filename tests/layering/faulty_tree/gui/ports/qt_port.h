#pragma once
// A port that reaches up into the window.
#include "gui/window/main_window.h"
