# Warnings and sanitizers. MSVC reads BOM-less UTF-8 sources as the system code page unless
# told otherwise, so /utf-8 is not optional there.
if(MSVC)
  add_compile_options(/utf-8 /W4 /permissive- /EHsc)
  # The C library functions the core uses portably (getenv, fopen…) are not errors, and
  # <windows.h> must not turn std::min and std::max into macros.
  add_compile_definitions(_CRT_SECURE_NO_WARNINGS NOMINMAX)
  if(CHEYU_WERROR)
    add_compile_options(/WX)
  endif()
else()
  add_compile_options(-Wall -Wextra -Wshadow -Wnon-virtual-dtor
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast> $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>)
  if(CHEYU_WERROR)
    add_compile_options(-Werror)
  endif()
  # GCC 12 at -O3 takes std::string's own copies for overlapping ones (GCC bug 105329): a
  # warning about the library's inlined code, not this program's.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options($<$<CONFIG:Release>:-Wno-restrict>)
  endif()
  if(CHEYU_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  elseif(CHEYU_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
  endif()
endif()
