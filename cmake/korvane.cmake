include(${CMAKE_CURRENT_LIST_DIR}/precompiled_headers.cmake)

# Seconds the longest tests take in the sanitizer build. ctest starts tests with a higher COST
# first, so a parallel run does not end waiting on one of them; once it has run, ctest's own
# figures (Testing/Temporary/CTestCostData.txt) take over.
set(KORVANE_TEST_COSTS
  admin_dashboard_screen_test=7 brain_pc_page_test=7 main_window_keys_test=6 brain_pc_tabs_test=5
  brain_stream_soak_test=5 supabase_client_test=4 brain_api_http_test=4 users_screen_test=3.5
  auth_screens_test=3.5 brain_pc_server_values_test=4 data_pages_in_main_window_test=3 database_browser_screen_test=3
  brain_metrics_stream_test=3 single_instance_test=2.5 dev_tools_screen_test=2.5
  audit_logs_screen_test=2 auth_notifier_test=2 page_registry_test=2)

# A test's classes are declared in its own sources, each of which includes "<name>.moc". moc runs
# on those alone, without include paths (a class in the file itself needs none, and following the
# includes made each run ~50 times slower), instead of AUTOMOC, whose scan and empty
# mocs_compilation.cpp cost every test about two seconds of build time.
function(korvane_moc_test_sources target)
  # A test that compiles a product header with QObject classes keeps AUTOMOC for all its sources.
  foreach(src IN LISTS ARGN)
    if(src MATCHES "\\.h$")
      file(STRINGS ${src} declares_object REGEX "Q_OBJECT")
      if(declares_object)
        return()
      endif()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  set(moc_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
  foreach(src IN LISTS ARGN)
    get_filename_component(path ${src} ABSOLUTE)
    get_filename_component(stem ${src} NAME_WE)
    file(STRINGS ${path} includes_moc REGEX "^#include \"${stem}\\.moc\"")
    if(includes_moc)
      add_custom_command(OUTPUT ${moc_dir}/${stem}.moc
        COMMAND Qt6::moc ${path} -o ${moc_dir}/${stem}.moc
        DEPENDS ${path} Qt6::moc
        COMMENT "moc ${stem}.cpp" VERBATIM)
      target_sources(${target} PRIVATE ${moc_dir}/${stem}.moc)
      target_include_directories(${target} PRIVATE ${moc_dir})
    endif()
  endforeach()
endfunction()

# A Qt Test executable with the test support linked in.
#   korvane_add_test_program(name SOURCES a.cpp ... LIBS lib ...)
function(korvane_add_test_program name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} korvane_test_support korvane_test_process Qt6::Test)
  korvane_moc_test_sources(${name} ${T_SOURCES})
  korvane_use_pch(${name} TEST)
endfunction()

# One Qt Test executable registered with CTest.
#   korvane_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [ENV VAR=value ...] [TIMEOUT s])
function(korvane_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  korvane_add_test_program(${T_NAME} SOURCES ${T_SOURCES} LIBS ${T_LIBS})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVANE_TEST_OUTPUT=${PROJECT_BINARY_DIR}/test-output;${T_ENV}")
  foreach(entry IN LISTS KORVANE_TEST_COSTS)
    if(entry MATCHES "^${T_NAME}=(.+)$")
      set_tests_properties(${T_NAME} PROPERTIES COST ${CMAKE_MATCH_1})
    endif()
  endforeach()
endfunction()

# The core library stays free of the user interface: it may link neither Qt Gui nor Qt Widgets,
# directly or through another library. Checked once every folder has been read (a later
# target_link_libraries counts too), when the build is generated.
function(korvane_check_no_gui target)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      set(current ${aliased})
    endif()
    if(current MATCHES "^Qt6::(Gui|Widgets)(Private)?$")
      message(FATAL_ERROR "${target} links ${current}: the core library must not depend on the user interface")
    endif()
    get_target_property(type ${current} TYPE)
    set(properties INTERFACE_LINK_LIBRARIES)
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UNKNOWN_LIBRARY" AND NOT type STREQUAL "SHARED_LIBRARY")
      list(APPEND properties LINK_LIBRARIES)
    endif()
    foreach(property IN LISTS properties)
      get_target_property(libs ${current} ${property})
      foreach(lib IN LISTS libs)
        # $<LINK_ONLY:x> and other generator expressions around a name.
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
        if(lib AND NOT lib MATCHES "^\\$<")
          list(APPEND queue ${lib})
        endif()
      endforeach()
    endforeach()
  endwhile()
endfunction()
