# Cross-compiling the core for 64-bit Windows with Debian's mingw-w64 (POSIX threads flavour).
# The tests then run under wine (CMAKE_CROSSCOMPILING_EMULATOR, set by the preset).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CHEYU_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${CHEYU_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CHEYU_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${CHEYU_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CHEYU_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The oldest Windows the program runs on (7), and the C++ runtime linked in, so a test binary
# runs without mingw's DLLs beside it.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
