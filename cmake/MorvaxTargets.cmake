# One helper per kind of target, so that each folder's CMakeLists reads like a catalogue.

function(morvax_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wno-multichar
    -Wno-unused-parameter)
  if(MORVAX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # The fuzz build is a sanitizer build too; its code also carries libFuzzer's coverage.
  if(MORVAX_SANITIZE OR MORVAX_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
    # GCC's own advice: its sanitizers make -Wmaybe-uninitialized report what cannot happen;
    # GCC 12 likewise reports overlapping copies inside std::string assignments (-Wrestrict).
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>
      $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
  endif()
  if(MORVAX_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(MORVAX_TSAN)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=thread)
  endif()
endfunction()

# morvax_library(name SOURCES ... [LIBS ...])
function(morvax_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  morvax_warnings(${name})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# morvax_test(name SOURCES ... [LIBS ...] [LABELS ...]): a GoogleTest binary, each test a CTest.
function(morvax_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  morvax_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # ThreadSanitizer makes everything several times slower; the limits are for hangs.
  if(MORVAX_TSAN)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}")
endfunction()

# morvax_bench(name SOURCES ... [LIBS ...]): a Google Benchmark program.
function(morvax_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  morvax_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
