# Fuzz targets: one function, kite_add_fuzzer(<name> <source>), used by
# fuzz/CMakeLists.txt.
#
# In a fuzz build (KITE_BUILD_FUZZ=ON, clang only) every target of the
# project is compiled with coverage instrumentation for libFuzzer plus
# AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzzer becomes a
# libFuzzer program `fuzz_<name>`. scripts/fuzz.sh builds and runs them.
#
# In an ordinary test build the same source is linked with a small driver
# (fuzz/ReplayMain.cpp) into `fuzz_replay_<name>`. Either way a CTest entry
# `fuzz_replay_<name>` runs the program once on every file of
# fuzz/corpus/<name>/ and fuzz/regressions/<name>/, so each saved reproducer
# is replayed on every test run.
option(KITE_BUILD_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

set(KITE_FUZZ_DIR ${PROJECT_SOURCE_DIR}/fuzz)

if(KITE_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KITE_BUILD_FUZZ needs clang: configure with "
                        "-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # fuzzer-no-link: coverage hooks in the library without libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # One target that builds every fuzzer, and nothing else of the project.
  add_custom_target(kite_fuzzers)
  # The replay tests of the fuzz build.
  enable_testing()
endif()

# kite_add_fuzzer(<name> <source>): the libFuzzer program fuzz_<name> in a
# fuzz build; the replay test fuzz_replay_<name> in a test build.
function(kite_add_fuzzer name source)
  # The inputs to replay, listed file by file: libFuzzer runs each given file
  # once and exits. CONFIGURE_DEPENDS picks up reproducers added later.
  file(GLOB inputs CONFIGURE_DEPENDS
    ${KITE_FUZZ_DIR}/corpus/${name}/* ${KITE_FUZZ_DIR}/regressions/${name}/*)
  list(FILTER inputs EXCLUDE REGEX "/README[^/]*$")
  if(NOT inputs)
    message(FATAL_ERROR "fuzzer ${name}: fuzz/corpus/${name}/ needs at least one seed")
  endif()
  if(KITE_BUILD_FUZZ)
    set(exe fuzz_${name})
    add_executable(${exe} ${source})
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
    add_dependencies(kite_fuzzers ${exe})
  elseif(KITE_BUILD_TESTS)
    set(exe fuzz_replay_${name})
    add_executable(${exe} ${source} ${KITE_FUZZ_DIR}/ReplayMain.cpp)
  else()
    return()
  endif()
  kite_set_warnings(${exe})
  # The replay driver asks whether the target defines its optional
  # initialiser (a weak symbol): it must not see the target's source.
  set_target_properties(${exe} PROPERTIES UNITY_BUILD OFF)
  target_include_directories(${exe} PRIVATE ${KITE_FUZZ_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${exe} PRIVATE kite)
  add_test(NAME fuzz_replay_${name} COMMAND ${exe} ${inputs})
  set_tests_properties(fuzz_replay_${name} PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    TIMEOUT 300)
endfunction()
