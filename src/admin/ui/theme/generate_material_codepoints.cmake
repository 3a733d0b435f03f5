# Writes the name -> codepoint table of the Material Design icon font from the package's
# SCSS variables file (lines of the form `"dashboard": e871,`).
#   cmake -DINPUT=_variables.scss -DOUTPUT=material_codepoints.inc -P generate_material_codepoints.cmake
file(STRINGS "${INPUT}" lines REGEX "^[ \t]*\"[a-z0-9_]+\": [0-9a-fA-F]+,?$")
set(entries "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "\"([a-z0-9_]+)\": ([0-9a-fA-F]+)" _ "${line}")
  list(APPEND entries "    {\"${CMAKE_MATCH_1}\", 0x${CMAKE_MATCH_2}},")
endforeach()
# Sorted by name: the console looks names up by binary search. The closing quote sorts before
# every name character, so this is the order of the names themselves.
list(SORT entries)
list(LENGTH entries count)
list(JOIN entries "\n" body)
string(APPEND body "\n")
if(count LESS 1000)
  message(FATAL_ERROR "Only ${count} icon codepoints found in ${INPUT}")
endif()
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.\n${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
