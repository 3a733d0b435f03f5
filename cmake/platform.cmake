# The console executable's platform parts: the Windows subsystem and resource (icon, version), and
# the install layout of `cmake --install`, with Qt's run-time deployment where Qt offers it.
#
# Layout (paths below the install prefix):
#   bin/korvane-admin[.exe]                            the console
#   bin/libkorvane_engine.so or bin/korvane_engine.dll the native engine, beside the executable, the
#                                                      first place the console looks for it
#   bin/*.dll, bin/<Qt plug-in folders>, bin/qt.conf   Windows: Qt and the other libraries
#   share/applications/korvaneadmin.desktop            Linux: the korvaneadmin:// scheme handler
# The configuration needs no file: the Brain PC settings are packaged in the executable and the
# other settings are compiled in, each overridable by its environment variable (README, Settings).
include(GNUInstallDirs)

set(KORVANE_ENGINE_LIBRARY "" CACHE FILEPATH
  "Native engine library installed beside the console (empty: this build's engine stand-in)")

function(korvane_configure_console target)
  # The resource is written on every platform (the Windows compile check compiles it too) and
  # built into the executable on Windows.
  foreach(part MAJOR MINOR PATCH TWEAK)
    set(number ${PROJECT_VERSION_${part}})
    if("${number}" STREQUAL "")
      set(number 0)
    endif()
    list(APPEND version_numbers ${number})
  endforeach()
  list(JOIN version_numbers "," KORVANE_RC_VERSION_COMMAS)
  set(KORVANE_RC_ICON ${PROJECT_SOURCE_DIR}/assets/korvane_admin.ico)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/korvane_admin.rc)
  configure_file(${PROJECT_SOURCE_DIR}/src/admin/korvane_admin.rc.in ${rc} @ONLY)
  if(WIN32)
    # A GUI program: no console window opens beside it.
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
    target_sources(${target} PRIVATE ${rc})
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${KORVANE_RC_ICON})
  endif()

  if(WIN32 AND NOT CMAKE_CROSSCOMPILING)
    # The libraries outside Qt (QtKeychain, SQLite, the compiler's run-time) beside the executable;
    # Qt's own, with its plug-ins, come from the deploy script below. (CMake cannot find them when
    # cross-compiling.)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
      RUNTIME_DEPENDENCIES PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-" POST_EXCLUDE_REGEXES "[Ss]ystem32/")
  else()
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
  if(UNIX AND NOT APPLE)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/korvaneadmin.desktop
      DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  endif()

  # Qt 6.4 deploys its libraries and plug-ins on Windows and macOS (windeployqt, macdeployqt) and
  # says that it skips the step elsewhere.
  qt_generate_deploy_app_script(TARGET ${target} FILENAME_VARIABLE deploy_script NO_UNSUPPORTED_PLATFORM_ERROR)
  install(SCRIPT ${deploy_script})

  # The engine stand-in is defined later (tests/fixtures): decided once the whole project is read.
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _korvane_install_engine)
endfunction()

function(_korvane_install_engine)
  if(KORVANE_ENGINE_LIBRARY)
    set(engine ${KORVANE_ENGINE_LIBRARY})
  elseif(TARGET korvane_engine_stand_in)
    set(engine $<TARGET_FILE:korvane_engine_stand_in>)
  else()
    message(STATUS "No engine library to install (set KORVANE_ENGINE_LIBRARY or build the tests' stand-in)")
    return()
  endif()
  # The file name the console looks for beside itself (core/engine/native_engine.cpp).
  if(WIN32)
    set(name korvane_engine.dll)
  else()
    set(name libkorvane_engine.so)
  endif()
  install(FILES ${engine} DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${name})
endfunction()
