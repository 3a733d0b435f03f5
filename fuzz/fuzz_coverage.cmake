# korvane_fuzz_coverage(dir source ...): the given sources of the target in folder dir (from the
# project root) get libFuzzer's coverage instrumentation. Only the code the fuzz targets feed is
# instrumented: the rest of each library keeps its precompiled header and its
# speed in the tests that share the build. clang refuses a precompiled header made without these
# flags, so the instrumented files compile from the headers themselves.
function(korvane_fuzz_coverage dir)
  foreach(src IN LISTS ARGN)
    set(src ${PROJECT_SOURCE_DIR}/${dir}/${src})
    set_property(SOURCE ${src} DIRECTORY ${PROJECT_SOURCE_DIR}/${dir} APPEND PROPERTY COMPILE_OPTIONS
      -fsanitize=fuzzer-no-link)
    set_property(SOURCE ${src} DIRECTORY ${PROJECT_SOURCE_DIR}/${dir} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
  endforeach()
endfunction()

