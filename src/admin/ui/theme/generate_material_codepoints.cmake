# Writes the name -> codepoint table of the Material Design icon font from the package's
# SCSS variables file (lines of the form `"dashboard": e871,`).
#   cmake -DINPUT=_variables.scss -DOUTPUT=material_codepoints.inc -P generate_material_codepoints.cmake
file(STRINGS "${INPUT}" lines REGEX "^[ \t]*\"[a-z0-9_]+\": [0-9a-fA-F]+,?$")
set(body "")
set(count 0)
foreach(line IN LISTS lines)
  string(REGEX MATCH "\"([a-z0-9_]+)\": ([0-9a-fA-F]+)" _ "${line}")
  string(APPEND body "    {\"${CMAKE_MATCH_1}\", 0x${CMAKE_MATCH_2}},\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count LESS 1000)
  message(FATAL_ERROR "Only ${count} icon codepoints found in ${INPUT}")
endif()
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.\n${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
