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
  <QStringList> <QTimer> <QUrl> <QNetworkAccessManager> <QNetworkReply>
  <QCoroTask> <nlohmann/json.hpp>
  <algorithm> <chrono> <cstdint> <functional> <map> <memory> <optional> <string> <string_view>
  <tuple> <variant> <vector>)
set(KORVANE_PCH_UI ${KORVANE_PCH_CORE}
  <QApplication> <QColor> <QDialog> <QFont> <QHBoxLayout> <QKeyEvent> <QLabel> <QLineEdit>
  <QMouseEvent> <QPainter> <QPlainTextEdit> <QScrollArea> <QScrollBar> <QStackedWidget>
  <QVBoxLayout> <QWidget>)

# Makes korvane_pch_core (and, unless core_only, korvane_pch_ui).
function(korvane_add_pch_targets core_only)
  if(NOT KORVANE_PCH)
    return()
  endif()
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
  set(anchor ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
  add_library(korvane_pch_core OBJECT ${anchor})
  target_link_libraries(korvane_pch_core PRIVATE Qt6::Core Qt6::Network QCoro6::Core QCoro6::Network
    nlohmann_json::nlohmann_json)
  target_precompile_headers(korvane_pch_core PRIVATE ${KORVANE_PCH_CORE})
  set_target_properties(korvane_pch_core PROPERTIES AUTOMOC OFF)
  if(NOT core_only)
    add_library(korvane_pch_ui OBJECT ${anchor})
    target_link_libraries(korvane_pch_ui PRIVATE Qt6::Widgets Qt6::Network QCoro6::Core QCoro6::Network
      nlohmann_json::nlohmann_json)
    target_precompile_headers(korvane_pch_ui PRIVATE ${KORVANE_PCH_UI})
    set_target_properties(korvane_pch_ui PROPERTIES AUTOMOC OFF)
  endif()
endfunction()

# korvane_use_pch(target CORE|UI): the target compiles with that header set.
function(korvane_use_pch target set)
  if(KORVANE_PCH)
    string(TOLOWER ${set} set)
    target_precompile_headers(${target} REUSE_FROM korvane_pch_${set})
  endif()
endfunction()
