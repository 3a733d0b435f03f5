# Precompiled headers: the Qt, JSON and QCoro headers nearly every file includes are parsed once
# instead of once per file. Only outside headers go in, so editing the project's own headers
# rebuilds no more than before.
#
# GCC uses a precompiled header only when every macro defined on the command line that made it is
# defined the same way where it is used, so each header set is made by a small target of its own
# that links just the libraries of the set (QT_CORE_LIB, QT_NETWORK_LIB, … and nothing else).
# A file whose flags do not match compiles from the headers themselves; -Winvalid-pch says so.
option(KORVANE_PCH "Precompile the common outside headers" ON)

set(KORVANE_PCH_CORE
  <QByteArray> <QDateTime> <QDir> <QFileInfo> <QHash> <QList> <QObject> <QPointer> <QString>
  <QStringList> <QTimer> <QUrl>
  <QCoroTask> <nlohmann/json.hpp>
  <algorithm> <chrono> <cstdint> <functional> <map> <memory> <optional> <string> <string_view>
  <tuple> <variant> <vector>)
set(KORVANE_PCH_UI ${KORVANE_PCH_CORE}
  <QApplication> <QColor> <QDialog> <QFont> <QHBoxLayout> <QKeyEvent> <QLabel> <QLineEdit>
  <QMouseEvent> <QPainter> <QPlainTextEdit> <QScrollArea> <QScrollBar> <QStackedWidget>
  <QVBoxLayout> <QWidget>)

# Tests add Qt Test and the project's most included headers (the state container, the theme): a test
# compiles about a fifth faster, and an edit of one of these rebuilds the tests, as most include
# them anyway.
set(KORVANE_PCH_TEST_CORE <QTest> [["core/foundation/errors.h"]] [["core/foundation/date_time.h"]]
  [["core/foundation/json.h"]] [["core/state/async_value.h"]] [["core/state/state_notifier.h"]]
  [["core/state/provider_container.h"]] [["core/state/providers.h"]] [["core/state/consumer_scope.h"]])
set(KORVANE_PCH_CORE_TEST ${KORVANE_PCH_CORE} ${KORVANE_PCH_TEST_CORE})
set(KORVANE_PCH_UI_TEST ${KORVANE_PCH_UI} ${KORVANE_PCH_TEST_CORE} [["admin/ui/consumer/consumer_widget.h"]]
  [["admin/ui/theme/win98_admin_theme.h"]] [["admin/ui/theme/win98_button.h"]])

# korvane_add_pch_target(name LIBS lib ... HEADERS header ...)
function(korvane_add_pch_target name)
  cmake_parse_arguments(P "" "" "LIBS;HEADERS" ${ARGN})
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  if(name MATCHES "_test$")
    # Qt Test's headers without linking it: its per-folder QT_TESTCASE_BUILDDIR would differ from
    # every test's and make the header unusable.
    target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} PRIVATE QT_TESTLIB_LIB)
  endif()
  target_precompile_headers(${name} PRIVATE ${P_HEADERS})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
endfunction()

# Makes korvane_pch_core and korvane_pch_core_test (and, unless core_only, korvane_pch_ui and
# korvane_pch_ui_test).
function(korvane_add_pch_targets core_only)
  if(NOT KORVANE_PCH)
    return()
  endif()
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
  # Without QtNetwork, which the core and the sign-in window do not link: a target may define more
  # macros than the header set was made with, not fewer.
  set(core_libs Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)
  set(ui_libs Qt6::Widgets ${core_libs})
  korvane_add_pch_target(korvane_pch_core LIBS ${core_libs} HEADERS ${KORVANE_PCH_CORE})
  # Only the core-only configuration compiles tests with the core set.
  if(KORVANE_BUILD_TESTS AND core_only)
    korvane_add_pch_target(korvane_pch_core_test LIBS ${core_libs} HEADERS ${KORVANE_PCH_CORE_TEST})
  endif()
  if(NOT core_only)
    korvane_add_pch_target(korvane_pch_ui LIBS ${ui_libs} HEADERS ${KORVANE_PCH_UI})
    if(KORVANE_BUILD_TESTS)
      korvane_add_pch_target(korvane_pch_ui_test LIBS ${ui_libs} HEADERS ${KORVANE_PCH_UI_TEST})
    endif()
  endif()
endfunction()

# korvane_use_pch(target CORE|UI|CORE_TEST|UI_TEST): the target compiles with that header set.
function(korvane_use_pch target set)
  if(KORVANE_PCH)
    string(TOLOWER ${set} set)
    target_precompile_headers(${target} REUSE_FROM korvane_pch_${set})
  endif()
endfunction()
