# Turns the product's entries of one or more builds' compile_commands.json into response files
# for the MinGW-w64 syntax check (scripts/check_windows.sh): one file per source, with the
# definitions and include folders CMake passed, the Linux-only ones left out.
#   cmake -DSOURCE_DIR=<repo> -DBUILD_DIRS=<dir;dir> -DOUT_DIR=<dir> -DSYSTEM_HEADERS=<dir>
#         -P windows_check_commands.cmake
# Writes OUT_DIR/<n>.rsp and OUT_DIR/sources.txt (one "@<n>.rsp" per line); prints the product
# sources no build compiles.
cmake_minimum_required(VERSION 3.25)

# What Qt's CMake adds to every target on Windows with MinGW, and what the check itself needs.
set(windows_flags -fsyntax-only -std=c++20 -fcoroutines -DUNICODE -D_UNICODE -DWIN32 -DWIN64 -D_WIN64
  -D_ENABLE_EXTENDED_ALIGNED_STORAGE -DMINGW_HAS_SECURE_API=1)

# Backslash-escapes what GCC's response-file reader would split or unquote.
function(rsp_quote out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  foreach(c " " "\t" "\"" "'")
    string(REPLACE "${c}" "\\${c}" value "${value}")
  endforeach()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# An include folder as the Windows build would have it: Qt's MinGW mkspec for its Linux one, none
# for D-Bus (QtKeychain's Secret Service back end).
function(windows_include out dir)
  if(dir MATCHES "/QtDBus$")
    set(dir "")
  endif()
  string(REGEX REPLACE "/mkspecs/linux-[^/]*$" "/mkspecs/win32-g++" dir "${dir}")
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

# Definitions that exist only for the Linux build: shared-library export switches, D-Bus (pulled in
# by QtKeychain's Secret Service back end), the test locations.
function(keep_define out def)
  set(keep TRUE)
  if(def MATCHES "^[A-Za-z0-9_]+_EXPORTS$" OR def MATCHES "^QT_DBUS_LIB" OR def MATCHES "^QT_TESTCASE_")
    set(keep FALSE)
  endif()
  set(${out} ${keep} PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${OUT_DIR})
file(GLOB old_rsp ${OUT_DIR}/*.rsp ${OUT_DIR}/*.log ${OUT_DIR}/*.failed)
if(old_rsp)
  file(REMOVE ${old_rsp})
endif()

set(seen "")
set(covered "")
set(lines "")
set(n 0)
foreach(build IN LISTS BUILD_DIRS)
  get_filename_component(build "${build}" ABSOLUTE)
  set(db ${build}/compile_commands.json)
  if(NOT EXISTS ${db})
    message(FATAL_ERROR "No ${db}: configure that build first (CMAKE_EXPORT_COMPILE_COMMANDS is on)")
  endif()
  file(READ ${db} json)
  string(JSON count LENGTH "${json}")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON file GET "${json}" ${i} file)
    string(JSON dir GET "${json}" ${i} directory)
    if(NOT IS_ABSOLUTE "${file}")
      set(file ${dir}/${file})
    endif()
    # The product: its sources and what its targets generate (moc, resources).
    if(NOT (file MATCHES "^${SOURCE_DIR}/src/" OR file MATCHES "^${build}/src/"))
      continue()
    endif()
    if(file IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${file})
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "${file} is missing: build ${build} first (or configure it again)")
    endif()
    list(APPEND covered ${file})

    string(JSON command ERROR_VARIABLE no_command GET "${json}" ${i} command)
    if(no_command)
      # The "arguments" form: already split.
      set(args "")
      string(JSON nargs LENGTH "${json}" ${i} arguments)
      math(EXPR alast "${nargs} - 1")
      foreach(a RANGE ${alast})
        string(JSON arg GET "${json}" ${i} arguments ${a})
        list(APPEND args "${arg}")
      endforeach()
    else()
      separate_arguments(args UNIX_COMMAND "${command}")
    endif()

    set(flags ${windows_flags})
    list(LENGTH args nargs)
    set(k 1)
    while(k LESS nargs)
      list(GET args ${k} arg)
      math(EXPR k "${k} + 1")
      set(value "")
      if(k LESS nargs)
        list(GET args ${k} value)
      endif()
      if(arg STREQUAL "-Xclang")
        # clang's precompiled header: "-Xclang -include -Xclang <header>" is the header itself,
        # "-Xclang -include-pch -Xclang <file>" clang's own compiled form of it.
        math(EXPR k "${k} + 1")
        if(value STREQUAL "-include" OR value STREQUAL "-include-pch")
          math(EXPR h "${k} + 1")
          list(GET args ${h} header)
          math(EXPR k "${k} + 2")
          if(value STREQUAL "-include")
            list(APPEND flags -include ${header})
          endif()
        endif()
      elseif(arg MATCHES "^-(isystem|iquote|idirafter|I)$")
        math(EXPR k "${k} + 1")
        windows_include(dir "${value}")
        if(dir)
          list(APPEND flags ${arg} ${dir})
        endif()
      elseif(arg MATCHES "^-I(.+)$")
        windows_include(dir "${CMAKE_MATCH_1}")
        if(dir)
          list(APPEND flags -I${dir})
        endif()
      elseif(arg MATCHES "^-include$")
        math(EXPR k "${k} + 1")
        list(APPEND flags -include ${value})
      elseif(arg MATCHES "^-([DU])(.+)$")
        keep_define(keep "${CMAKE_MATCH_2}")
        if(keep)
          list(APPEND flags ${arg})
        endif()
      elseif(arg MATCHES "^-(o|MF|MT|MQ|x|arch|target|Xlinker)$")
        math(EXPR k "${k} + 1")
      endif()
      # Everything else (optimisation, sanitizers, -fPIC, warnings, clang-only switches) does not
      # change what the sources declare.
    endwhile()
    # Headers that live in /usr/include, which must not be searched as a whole.
    list(APPEND flags -isystem ${SYSTEM_HEADERS} ${file})

    set(rsp "")
    foreach(f IN LISTS flags)
      rsp_quote(q "${f}")
      string(APPEND rsp "${q}\n")
    endforeach()
    file(WRITE ${OUT_DIR}/${n}.rsp "${rsp}")
    string(APPEND lines "${OUT_DIR}/${n}.rsp\t${file}\n")
    math(EXPR n "${n} + 1")
  endforeach()
endforeach()
file(WRITE ${OUT_DIR}/sources.txt "${lines}")

# Product sources no build compiles (a source built on Windows only, a build that left one out).
file(GLOB_RECURSE product_sources ${SOURCE_DIR}/src/*.cpp)
foreach(source IN LISTS product_sources)
  if(NOT source IN_LIST covered)
    message(WARNING "Not compiled by ${BUILD_DIRS}, so not checked: ${source}")
  endif()
endforeach()
message(STATUS "${n} sources")
