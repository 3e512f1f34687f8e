#pragma once
// Includes nothing of text/, yet its CMakeLists.txt links cheyu_text.
#include <string>
