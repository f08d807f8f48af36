# In-process benchmarks (Google Benchmark, Debian's libbenchmark-dev), built with
# -DVELKORA_BENCH=ON; scripts/bench builds and runs them. Each *_bench.cpp sits
# beside what it measures and is left out of its folder's library.
find_package(benchmark REQUIRED)

# velkora_bench(name SOURCES ... LIBS ...): a benchmark program, not a test.
function(velkora_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  velkora_warnings(${name})
endfunction()

velkora_bench(velkora_filter_bench SOURCES ${PROJECT_SOURCE_DIR}/filter/UrlFilter_bench.cpp LIBS velkora_filter)
velkora_bench(velkora_config_bench SOURCES ${PROJECT_SOURCE_DIR}/config/ConfigFile_bench.cpp LIBS velkora_config)
