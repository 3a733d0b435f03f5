include(${CMAKE_CURRENT_LIST_DIR}/precompiled_headers.cmake)

# Seconds the longest tests take in the sanitizer build. ctest starts tests with a higher COST
# first, so a parallel run does not end waiting on one of them; once it has run, ctest's own
# figures (Testing/Temporary/CTestCostData.txt) take over.
set(KORVANE_TEST_COSTS
  brain_pc_page_test=22 admin_dashboard_screen_test=15 brain_pc_tabs_test=14 brain_stream_soak_test=12
  main_window_keys_test=10 supabase_client_test=8 brain_api_http_test=8 auth_screens_test=6
  brain_metrics_stream_test=6 data_pages_in_main_window_test=5)

# One Qt Test executable registered with CTest.
#   korvane_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [ENV VAR=value ...] [TIMEOUT s])
function(korvane_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} korvane_test_support Qt6::Test)
  korvane_use_pch(${T_NAME} ${KORVANE_TEST_PCH})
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
