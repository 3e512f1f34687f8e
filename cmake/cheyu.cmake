# cheyu_core_library(<name> <sources...>): a core static library of one folder.
# Core libraries never link Qt; their headers are included as "folder/file.h".
function(cheyu_core_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# cheyu_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#                [SOAK <Suite.Test...>]): one GoogleTest binary. The tests named in SOAK get the
# label `soak` beside the binary's labels (support/soak.h).
function(cheyu_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;SOAK" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  if(NOT T_LABELS)
    set(T_LABELS core)
  endif()
  # gtest_discover_tests splits a list of labels, so a second file run after the discovered
  # tests gives them every label.
  list(GET T_LABELS 0 firstLabel)
  set(testEnvironment "")
  if(TARGET cheyu-standin)
    set(testEnvironment ENVIRONMENT "CHEYU_STANDIN=$<TARGET_FILE:cheyu-standin>")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES LABELS "${firstLabel}"
    ${testEnvironment})
  list(LENGTH T_LABELS labelCount)
  if(labelCount GREATER 1 OR T_SOAK)
    set(labelsFile "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    file(WRITE "${labelsFile}" "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${T_LABELS}\")\n")
    foreach(soak ${T_SOAK})
      file(APPEND "${labelsFile}" "  set_tests_properties(\"${soak}\" PROPERTIES LABELS \"${T_LABELS};soak\")\n")
    endforeach()
    file(APPEND "${labelsFile}" "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labelsFile}")
  endif()
endfunction()

# cheyu_posix_only_tests(<names...>): tests that start the stand-in services or other processes
# through the POSIX test support. On Windows each is reported as one skipped test (so
# `ctest -L core` says what it did not run); elsewhere this does nothing.
function(cheyu_posix_only_tests)
  if(NOT WIN32)
    return()
  endif()
  foreach(name ${ARGN})
    add_test(NAME ${name}.PosixOnly
      COMMAND ${CMAKE_COMMAND} -E echo "${name} needs the POSIX test support: skipped on Windows")
    set_tests_properties(${name}.PosixOnly PROPERTIES LABELS core
      SKIP_REGULAR_EXPRESSION "skipped on Windows")
  endforeach()
endfunction()
