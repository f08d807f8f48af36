# Warnings are errors in the project's own code only.
function(velkora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# velkora_library(name SOURCES ... [LIBS ...]): a subsystem's static library.
function(velkora_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  velkora_warnings(${name})
endfunction()

# velkora_test(name SOURCES ... [LIBS ...]): a GoogleTest program registered with CTest.
function(velkora_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  velkora_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# velkora_glob_library(name [LIBS ...]): a subsystem library made of every .cpp in the
# current folder except tests and benchmarks; each *_test.cpp becomes a test program
# of its own (benchmarks: cmake/Bench.cmake).
function(velkora_glob_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;TEST_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB benchmarks CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_bench.cpp)
  if(tests OR benchmarks)
    list(REMOVE_ITEM sources ${tests} ${benchmarks})
  endif()
  velkora_library(${name} SOURCES ${sources} LIBS ${ARG_LIBS})
  foreach(test ${tests})
    get_filename_component(stem ${test} NAME_WE)
    velkora_test(${name}_${stem} SOURCES ${test} LIBS ${name} ${ARG_TEST_LIBS})
  endforeach()
endfunction()
