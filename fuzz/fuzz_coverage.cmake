# korvane_fuzz_coverage(dir source ...): the given sources of the target in folder dir (from the
# project root) get libFuzzer's coverage instrumentation. Only the code the fuzz targets feed is
# instrumented: the rest of each library keeps its precompiled header, its unity batch and its
# speed in the tests that share the build. clang refuses a precompiled header made without these
# flags, so the instrumented files compile from the headers themselves.
function(korvane_fuzz_coverage dir)
  foreach(src IN LISTS ARGN)
    set(src ${PROJECT_SOURCE_DIR}/${dir}/${src})
    set_property(SOURCE ${src} DIRECTORY ${PROJECT_SOURCE_DIR}/${dir} APPEND PROPERTY COMPILE_OPTIONS
      -fsanitize=fuzzer-no-link)
    set_property(SOURCE ${src} DIRECTORY ${PROJECT_SOURCE_DIR}/${dir} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
    set_property(SOURCE ${src} DIRECTORY ${PROJECT_SOURCE_DIR}/${dir} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# The core's parsers the targets feed. A full configuration that imports the core
# (KORVANE_CORE_IMPORT) takes them instrumented from the core-only build, which sets them there.
function(korvane_fuzz_coverage_core)
  korvane_fuzz_coverage(src/core foundation/json.cpp foundation/date_time.cpp foundation/errors.cpp
    backend/auth_types.cpp)
endfunction()
