#pragma once
// Ground floor reaching up to net/: the check must refuse it.
#include "net/http.h"
