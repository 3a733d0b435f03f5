# Writes the dynamic list of the executable: every dynamic symbol of the main window module (what
# it takes from the executable, and the inline and template entities both define, which must
# resolve to one copy). The executable exports only those of them it defines.
#   cmake -DNM=nm -DMODULE=<module> -DOUTPUT=<list> -P module_exports.cmake
execute_process(COMMAND ${NM} -D --format=posix ${MODULE} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not read ${MODULE}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(list "{\n")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^[^ ]+" name "${line}")
  if(name STREQUAL "")
    continue()
  endif()
  # The version suffix of a library symbol (name@@VERSION) is not part of the name.
  string(REGEX REPLACE "@.*$" "" name "${name}")
  string(APPEND list "  ${name};\n")
endforeach()
string(APPEND list "};\n")
file(WRITE ${OUTPUT}.tmp "${list}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
