# The libraries the program is built on. On Windows (MSVC + vcpkg) each comes as a CMake config
# package; on Linux libzip, libsodium and cpp-httplib come through pkg-config, each under the
# name of its config package, so the rest of the build names one target for both.
option(CHEYU_WITH_NETWORK_LIBS
  "Build the parts that need curl, libzip, libsodium, cpp-httplib and OpenSSL" ON)
# GoogleTest built from its sources (a cross build has no installed GoogleTest for its target).
set(CHEYU_GTEST_SOURCE "" CACHE PATH "GoogleTest source folder to build it from; empty: installed")
# Header-only libraries taken from the build machine's headers in a cross build.
set(CHEYU_HOST_HEADERS "" CACHE PATH "Folder with nlohmann/ and CLI/ of the build machine")

find_package(Threads REQUIRED)

if(CHEYU_HOST_HEADERS)
  # Only these two folders are seen, never the build machine's C library headers.
  set(hostHeaders ${CMAKE_BINARY_DIR}/host-headers)
  file(MAKE_DIRECTORY ${hostHeaders})
  foreach(dir nlohmann CLI)
    if(NOT EXISTS ${hostHeaders}/${dir})
      file(CREATE_LINK ${CHEYU_HOST_HEADERS}/${dir} ${hostHeaders}/${dir} SYMBOLIC)
    endif()
  endforeach()
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${hostHeaders})
  add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
  target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${hostHeaders})
else()
  find_package(nlohmann_json 3.11 REQUIRED)
  find_package(CLI11 REQUIRED)
endif()

if(CHEYU_GTEST_SOURCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${CHEYU_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()

if(CHEYU_WITH_NETWORK_LIBS)
  find_package(CURL REQUIRED)
  find_package(SQLite3 REQUIRED)
  find_package(OpenSSL REQUIRED)
  if(WIN32)
    find_package(libzip CONFIG REQUIRED)
    find_package(unofficial-sodium CONFIG REQUIRED)
    find_package(httplib CONFIG REQUIRED)
  else()
    # Debian's libzip config package names tools it does not install, so pkg-config here.
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
    pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET GLOBAL libsodium)
    pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
    add_library(libzip::zip ALIAS PkgConfig::LIBZIP)
    add_library(unofficial-sodium::sodium ALIAS PkgConfig::SODIUM)
    add_library(httplib::httplib ALIAS PkgConfig::HTTPLIB)
  endif()
endif()

# SQLite through CMake's own module (SQLite::SQLite3), where it is installed; the parts that
# keep data in it require it.
find_package(SQLite3 QUIET)
