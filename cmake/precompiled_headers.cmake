# Precompiled headers: the Qt, JSON and QCoro headers nearly every file includes are parsed once
# per header set instead of once per file. Only outside headers and the most included project
# headers of the tests go in.
#
# A precompiled header is used only where the command line defines every macro it was made with,
# so each set is made by a small target that links just the libraries of the set; a target may
# define more macros than its set, not fewer. A file whose flags do not match compiles from the
# headers themselves, and -Winvalid-pch says so in the build log.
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
set(KORVANE_PCH_TEST ${KORVANE_PCH_UI} <QTest>
  [["core/foundation/errors.h"]] [["core/foundation/date_time.h"]] [["core/foundation/json.h"]]
  [["core/state/async_value.h"]] [["core/state/state_notifier.h"]] [["core/state/provider_container.h"]]
  [["core/state/providers.h"]] [["core/state/consumer_scope.h"]] [["admin/ui/consumer/consumer_widget.h"]]
  [["admin/ui/theme/win98_admin_theme.h"]] [["admin/ui/theme/win98_button.h"]])

function(korvane_add_pch_target name headers)
  add_library(korvane_pch_${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
  target_include_directories(korvane_pch_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(korvane_pch_${name} PRIVATE ${ARGN})
  target_precompile_headers(korvane_pch_${name} PRIVATE ${${headers}})
  set_target_properties(korvane_pch_${name} PROPERTIES AUTOMOC OFF)
endfunction()

if(KORVANE_PCH)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
  set(core_libs Qt6::Core Qt6::Network QCoro6::Core nlohmann_json::nlohmann_json)
  korvane_add_pch_target(core KORVANE_PCH_CORE ${core_libs})
  korvane_add_pch_target(ui KORVANE_PCH_UI Qt6::Widgets ${core_libs})
  if(KORVANE_BUILD_TESTS)
    korvane_add_pch_target(test KORVANE_PCH_TEST Qt6::Widgets ${core_libs})
    # Qt Test's headers without linking it: its per-folder QT_TESTCASE_BUILDDIR would differ from
    # every test's and make the header unusable.
    target_include_directories(korvane_pch_test PRIVATE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(korvane_pch_test PRIVATE QT_TESTLIB_LIB)
  endif()
endif()

# korvane_use_pch(target CORE|UI|TEST): the target compiles with that header set.
function(korvane_use_pch target set)
  if(KORVANE_PCH)
    string(TOLOWER ${set} set)
    target_precompile_headers(${target} REUSE_FROM korvane_pch_${set})
  endif()
endfunction()
