# Compiler launchers, linker and sanitizers. None of this changes what the program does.

# ccache when it is there. Paths are hashed relative to the source folder, so clones and worktrees
# at other paths share one cache; the sloppiness lets it cache files compiled with precompiled
# headers.
find_program(KORVANE_CCACHE ccache)
if(KORVANE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${KORVANE_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# lld links the test programs (sanitizer run-time, debug information) several times faster than
# the default linker; the test command turns it on.
option(KORVANE_LLD "Link with lld" OFF)
if(KORVANE_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld KORVANE_HAS_LLD)
  if(KORVANE_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

if(KORVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang 14's function-type check cannot place its data beside split coroutine bodies
    # ("Cannot represent a difference across sections").
    add_compile_options(-fno-sanitize=function)
    # The undefined-behaviour checks stop at an inline trap instead of carrying a description of
    # each check site; AddressSanitizer reports the trap (handle_sigill) with the stack, whose top
    # frame is the line of the check. The dynamic-type check has no trap form.
    add_compile_options(-fsanitize-trap=all -fno-sanitize-trap=vptr)
  endif()
  add_link_options(-fsanitize=address,undefined)
endif()
