# Writes the dynamic list of the executable: every dynamic symbol of the modules it loads (what
# they take from the executable, and the inline and template entities both define, which must
# resolve to one copy). The executable exports only those of them it defines.
#   cmake -DNM=nm "-DMODULES=<module>;<module>" -DOUTPUT=<list> -P module_exports.cmake
set(lines "")
foreach(module IN LISTS MODULES)
  execute_process(COMMAND ${NM} -D --format=posix ${module} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} could not read ${module}")
  endif()
  string(REPLACE "\n" ";" module_lines "${symbols}")
  list(APPEND lines ${module_lines})
endforeach()
list(REMOVE_DUPLICATES lines)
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
